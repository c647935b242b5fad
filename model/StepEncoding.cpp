/*
 * Converts step fields between what a box shows and the byte a step stores, and works out step
 * durations and aspect shapes. The enter functions limit a typed value and return both forms,
 * while the shown functions turn a stored byte back into the displayed number. Both directions
 * need the same opcode, pin and numbering base, or the number comes back different. No state is
 * kept between calls; only normaliseStep and chooseInstruction change a step, in place.
 */
#include "StepEncoding.h"

#include "InstructionTable.h"

#include <cstdint>
#include <limits>

namespace tarvex {

namespace {

constexpr int kLastPin = kPinCount - 1;

// Like std::clamp, but safe when a caller hands in an empty range.
int limit(int value, int lo, int hi) {
    // The lower bound is tested first, which settles the result for an empty range: with lo 5 and
    // hi 3, value 4 gives 5 and value 6 gives 3.
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

bool isAccel(int opcode) { return opcode >= kOpcodeFirstAccel && opcode <= kOpcodeLastAccel; }
bool isIf(int opcode) { return opcode >= kOpcodeFirstIf && opcode <= kOpcodeLastIf; }

std::string twoDigits(uint64_t v) {
    std::string s = std::to_string(v);
    return v < 10 ? "0" + s : s;
}

}  // namespace

// In C++ the remainder of a negative number is negative or zero, so 128 is added and the remainder
// taken again: -3 becomes 125, and 130 becomes 2.
uint8_t toSigned7(int value) { return static_cast<uint8_t>(((value % 128) + 128) % 128); }

int fromSigned7(uint8_t stored) {
    // Values 64 to 127 are the negative half, so 125 reads as -3. A set bit 7 makes no difference:
    // 253 also gives -3.
    const int v = stored & 0x7F;
    return v >= 64 ? v - 128 : v;
}

FieldEntry enterOffset(int opcode, int pin, int entry, int numberingBase) {
    if (opcode == kOpcodeMxPulse) {
        // The limit applies to the shown number and the base comes off afterwards. With base 1,
        // entry 40 is shown as 32 and stored as 31.
        const int shown = limit(entry, numberingBase, numberingBase + kLastPin);
        return {shown, static_cast<uint8_t>(shown - numberingBase)};
    }
    if (isAccel(opcode)) {
        const int shown = limit(entry, -1, 31);
        return {shown, toSigned7(shown)};
    }
    // Bounding pin first keeps the range below from being empty, and it then always contains 0.
    // For pin 5, entry -9 is limited to -5 and stored as 27.
    pin = limit(pin, 0, kLastPin);
    const int shown = limit(entry, -pin, kLastPin - pin);
    return {shown, static_cast<uint8_t>((shown + 32) % 32)};
}

int shownOffset(int opcode, int pin, uint8_t stored, int numberingBase) {
    if (opcode == kOpcodeMxPulse) return stored + numberingBase;
    if (isAccel(opcode)) return fromSigned7(stored);
    // A stored 27 can mean 27 or -5, and only the pin decides. At pin 5 the sum 32 is off the
    // board, so it shows -5; at pin 2 the sum 29 fits, so it shows 27.
    return pin + stored <= kLastPin ? stored : stored - 32;
}

FieldEntry enterPar1(int opcode, int entry, int numberingBase) {
    const InstructionInfo& i = instructionInfo(opcode);
    const int extra = opcode == kOpcodeClone ? numberingBase : 0;
    const int shift = i.par1DisplayOffset + extra;
    // The table's bounds apply to the value without the shift, which is added back for display.
    // With a shift of 1, entry 5 is checked as 4 and, if allowed, shown as 5.
    const int v = limit(entry - shift, i.par1Min, i.par1Max);
    const uint8_t stored = isIf(opcode) ? toSigned7(v) : static_cast<uint8_t>(v);
    return {v + shift, stored};
}

int shownPar1(int opcode, uint8_t stored, int numberingBase) {
    if (isIf(opcode)) return fromSigned7(stored);
    const int extra = opcode == kOpcodeClone ? numberingBase : 0;
    return stored + instructionInfo(opcode).par1DisplayOffset + extra;
}

int par2Max(int opcode) {
    switch (opcode) {
    case kOpcodeJump: return 8;
    case kOpcodeSendSerial1:
    case kOpcodeSendSerial2: return 255;
    case kOpcodeMxPulse: return 31;
    default: return 63;
    }
}

FieldEntry enterPar2(int opcode, int entry) {
    const int shown = limit(entry, 0, par2Max(opcode));
    return {shown, static_cast<uint8_t>(shown)};
}

FieldEntry enterPar3(int entry) {
    const int shown = limit(entry, 0, kPar3Max);
    return {shown, static_cast<uint8_t>(shown)};
}

uint8_t fadeValue(int opcode, bool checked) {
    return checked && instructionInfo(opcode).fadeAllowed ? 1 : 0;
}

bool normaliseStep(AspectStep& step) {
    const InstructionInfo& i = instructionInfo(step.opcode);
    // The copy lets the return value report a real change: clearing a field that was already 0
    // does not count.
    const AspectStep before = step;
    if (!i.fadeAllowed) step.fade = 0;
    if (!i.usesOffset) step.offset = 0;
    if (!i.usesPar1) step.par1 = 0;
    if (!i.usesPar2) step.par2 = 0;
    if (!i.usesPar3) step.par3 = 0;
    return !(before == step);
}

void chooseInstruction(AspectStep& step, uint8_t opcode) {
    // The opcode must be set before normalising, which looks up the rules by it. Fields the new
    // instruction also uses keep their bytes.
    step.opcode = opcode;
    normaliseStep(step);
}

std::string durationText(int opcode, int par2, int par3) {
    if (opcode < kOpcodeFirstTimed) return kZeroDurationText;
    // A negative par2 becomes 0 before the cast, which would otherwise wrap it to a huge count.
    uint64_t ticks = static_cast<uint64_t>(par2 < 0 ? 0 : par2);
    for (int k = 0; k < par3; ++k) {
        // Tested before multiplying, because an unsigned product would wrap silently. The count
        // then stays at the maximum and the loop ends.
        if (ticks > std::numeric_limits<uint64_t>::max() / 8) {
            ticks = std::numeric_limits<uint64_t>::max();
            break;
        }
        ticks *= 8;
    }
    // There are 50 ticks to a second, each worth 2 hundredths. Par2 10 with Par3 2 gives 640
    // ticks, which is 12 seconds and 40 ticks, or "00:12.80".
    const uint64_t hundredths = 2 * (ticks % 50);
    const uint64_t seconds = (ticks / 50) % 60;
    const uint64_t minutes = (ticks / 50) / 60;
    return twoDigits(minutes) + ":" + twoDigits(seconds) + "." + twoDigits(hundredths);
}

std::string stepDurationText(const AspectStep& step) {
    return durationText(step.opcode, step.par2, step.par3);
}

uint8_t normalisedAspectConfig(uint8_t aspectConfig) {
    return aspectConfig == kAspectConfig12x3 || aspectConfig == kAspectConfig4x9 ? aspectConfig
                                                                               : kAspectConfigNone;
}

int aspectCount(uint8_t aspectConfig) {
    switch (aspectConfig) {
    case kAspectConfig12x3: return 12;
    case kAspectConfig4x9: return 4;
    default: return 0;
    }
}

int stepCount(uint8_t aspectConfig) {
    switch (aspectConfig) {
    case kAspectConfig12x3: return 3;
    case kAspectConfig4x9: return 9;
    default: return 0;
    }
}

// Option numbers and stored codes run in opposite order: option 1 is code 3 and option 2 is code
// 2. They must therefore be mapped, not cast; optionForAspectConfig is the reverse and turns other
// codes into option 0.
uint8_t aspectConfigForOption(int option) {
    switch (option) {
    case 1: return kAspectConfig4x9;
    case 2: return kAspectConfig12x3;
    default: return kAspectConfigNone;
    }
}

int optionForAspectConfig(uint8_t aspectConfig) {
    switch (aspectConfig) {
    case kAspectConfig4x9: return 1;
    case kAspectConfig12x3: return 2;
    default: return 0;
    }
}

const char* aspectOptionCaption(int option) {
    switch (option) {
    case 1: return "4";
    case 2: return "12";
    default: return "0";
    }
}

}  // namespace tarvex
