#pragma once
// The "Cfg" and "Ins" records, which the configuration data file and the
// device definitions file share.

#include "ConfigurationStore.h"
#include "ItemReader.h"
#include "RecordWriter.h"

#include <cstdint>

namespace tarvex {

// Keywords of both files.
inline constexpr const char* kKeywordPin = "Pin";
inline constexpr const char* kKeywordDev = "Dev";
inline constexpr const char* kKeywordCfg = "Cfg";
inline constexpr const char* kKeywordPam = "PAM";
inline constexpr const char* kKeywordAsp = "Asp";
inline constexpr const char* kKeywordIns = "Ins";
inline constexpr const char* kKeywordEnd = "End";

// The first "Ins" number carries Fade in bit 4. Opcodes that allow Fade are
// below 48, so opcode + 16 stays within 19..63; the reader splits only there.
int stepFileValue(const AspectStep& step);
void applyStepFileValue(AspectStep& step, uint8_t value);

// "Cfg": the elements of the pin's type. A servo's element 2 is reduced to
// element 2 mod 64 first, in the store too, as the board keeps it.
void writeConfigRecord(RecordWriter& out, PinRecord& pin, int indent);

// "Ins" for step s.
void writeStepRecord(RecordWriter& out, int s, const AspectStep& step, int indent);

struct ConfigReadRules {
    // Files before version 20 have no PWM elements 4 and 5 (they become 0 and 31).
    bool pwmWithoutLevels = false;
    // Device files may leave out PWM elements 4 and 5: the next item is then
    // already the next keyword, and the pin keeps the two it held.
    bool pwmLevelsOptional = false;
};

// Reads the items after "Cfg" into the pin: element 0 is the type, then its
// parameters; an unknown type clears elements 0..11. Old servo flags (bit 3
// clear, 16 or more) are converted; PinConfigActive1 takes element 1.
void readConfigItems(ItemReader& in, PinRecord& pin, const ConfigReadRules& rules);

// Reads the five numbers after the step index of "Ins" into step.
void readStepItems(ItemReader& in, AspectStep& step);

// The address counts of "PAM": extended DCC (when the file has it), basic DCC,
// Pellam, each limited to what the board's address-configuration bytes hold.
void readAddressCounts(ItemReader& in, PinRecord& pin, bool withExtendedDcc);

// "Asp": the aspect number and its description; returns the aspect number.
int readAspectRecord(ItemReader& in, PinRecord& pin);
// "Ins": the step number and its five values, into the given aspect;
// returns the step number.
int readInstructionRecord(ItemReader& in, Aspect& aspect);

// Item readers with the range of the field they fill.
uint8_t readByte(ItemReader& in, const char* what);
int16_t readWord(ItemReader& in, const char* what);
int readIndex(ItemReader& in, int entries, const char* what);

}  // namespace tarvex
