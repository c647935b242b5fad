#pragma once
// How each field of an AspectStep is stored and shown, the entry limits the
// step editor applies, and the step duration. Pure rules: the step editor
// rows, the step dialogs and the pin transactions share them.

#include "ConfigurationStore.h"

#include <cstdint>
#include <string>

namespace tarvex {

// A committed entry: what the box shows afterwards (the nearest bound when the
// typed value was outside the range) and the byte the step stores.
struct FieldEntry {
    int shown = 0;
    uint8_t stored = 0;
    friend bool operator==(const FieldEntry&, const FieldEntry&) = default;
};

// 7-bit two's complement, used by "Accel" (P.O. of opcodes 96..99) and by the
// signed "Value" of the four "If" instructions (104..107): -1 is stored as
// 127, -64 as 64. Only 7 bits travel to the board, so bit 7 is ignored when
// a stored byte is shown.
uint8_t toSigned7(int value);
int fromSigned7(uint8_t stored);

// P.O. (Offset). opcode 18 ("MXpin"): an absolute pin, shown plus base, entry
// limited to base..base+31. Opcodes 96..99 ("Accel"): -1..31 in 7-bit two's
// complement. Every other opcode: a signed offset from pin (the pin being
// edited, 0..31) limited so that 0 <= pin + offset <= 31, stored mod 32 and
// shown as stored when pin + stored <= 31, else stored - 32.
FieldEntry enterOffset(int opcode, int pin, int entry, int numberingBase);
int shownOffset(int opcode, int pin, uint8_t stored, int numberingBase);

// Par1: stored = shown - par1DisplayOffset (and - numberingBase for "Clone"),
// limited to par1Min..par1Max. "If" values are signed (toSigned7).
FieldEntry enterPar1(int opcode, int entry, int numberingBase);
int shownPar1(int opcode, uint8_t stored, int numberingBase);

// Par2: 0..8 for "Jump" (a step number), 0..255 for the two "SendSerial",
// 0..31 for "MXpulse" (a level), 0..63 ("Time") otherwise.
int par2Max(int opcode);
FieldEntry enterPar2(int opcode, int entry);
inline int shownPar2(uint8_t stored) { return stored; }

// Par3 ("Base"): 0..3.
inline constexpr int kPar3Max = 3;
FieldEntry enterPar3(int entry);
inline int shownPar3(uint8_t stored) { return stored; }

// Fade may be set only where the instruction allows it.
uint8_t fadeValue(int opcode, bool checked);

// Makes the step agree with its instruction: every field the instruction
// does not use (and Fade when not allowed) becomes 0. Returns true when
// anything changed.
bool normaliseStep(AspectStep& step);

// The user picks an instruction in a step row: new opcode, then normalise.
void chooseInstruction(AspectStep& step, uint8_t opcode);

// "mm:ss.hh" of a step; "00:00.00" for opcodes below 64. Ticks of 20 ms:
// Par2 * 8^Par3. A Base above 3 (only from a file or the board) is computed
// without overflow; minutes then simply grow.
std::string stepDurationText(const AspectStep& step);
std::string durationText(int opcode, int par2, int par3);
inline constexpr const char* kZeroDurationText = "00:00.00";

// Aspect shape of a pin. 2 = 12 aspects of 3 steps, 3 = 4 aspects of 9
// steps; any other stored value counts as 0 (no aspects).
inline constexpr uint8_t kAspectConfigNone = 0;
inline constexpr uint8_t kAspectConfig12x3 = 2;
inline constexpr uint8_t kAspectConfig4x9 = 3;
uint8_t normalisedAspectConfig(uint8_t aspectConfig);
int aspectCount(uint8_t aspectConfig);
int stepCount(uint8_t aspectConfig);
// The aspect editor's options (0) "0", (1) "4", (2) "12".
uint8_t aspectConfigForOption(int option);
int optionForAspectConfig(uint8_t aspectConfig);
const char* aspectOptionCaption(int option);

}  // namespace tarvex
