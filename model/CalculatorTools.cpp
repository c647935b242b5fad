/*
 * Converts between the Par1 numbers of the step grid and the boxes of the help tools, and formats
 * durations. Opening a tool decodes an entry into boxes (patternToolSetup, decodeEventMap);
 * patternValue and eventMapValue turn the boxes back into a number. The functions keep no state
 * and limit numeric entries before taking them apart.
 */
#include "CalculatorTools.h"

#include "InstructionTable.h"
#include "StepEncoding.h"

namespace tarvex {

namespace {

constexpr int kToolValueMax = 127;
constexpr int kOffEventOptionShift = 4;
constexpr int kActionUnit = 16;
constexpr int kOffEventBit = 64;
constexpr int kDarkBoxesFrom = 6;  // six or seven outputs use bits 5 and 6 themselves

int limit(int value, int lo, int hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

}  // namespace

std::string formatDuration(int value, int base) {
    // Any opcode from 64 up formats a duration; the tool's inputs are limited first.
    return durationText(kOpcodeFirstTimed, limit(value, 0, kTimeValueMax), limit(base, 0, kTimeBaseMax));
}

int limitTimeBase(int entry) { return limit(entry, 0, kTimeBaseMax); }

// Bits are joined with "or", so output 5 and allDark, which share 32, count once. Outputs 0 and 2
// with allDark give 1 + 4 + 32 = 37.
int patternValue(const PatternBoxes& boxes) {
    int v = 0;
    for (int i = 0; i < kPatternOutputs; ++i)
        if (boxes.outputs[i]) v |= 1 << i;
    if (boxes.allDark) v |= kAllDarkValue;
    if (boxes.noDark) v |= kNoDarkValue;
    return v;
}

void clickAllDark(PatternBoxes& boxes, bool checked) {
    boxes.allDark = checked;
    if (checked) boxes.noDark = false;
}

void clickNoDark(PatternBoxes& boxes, bool checked) {
    boxes.noDark = checked;
    if (checked) boxes.allDark = false;
}

// Bits of outputs beyond the count are dropped: 37 with two outputs ticks output 0 and allDark,
// and patternValue then returns 33.
PatternToolSetup patternToolSetup(int par1Entry, int outputCount) {
    const int v = limit(par1Entry, 0, kToolValueMax);
    const int n = limit(outputCount, 0, kPatternOutputs);
    PatternToolSetup s;
    for (int k = 0; k < kPatternOutputs; ++k) {
        s.outputEnabled[k] = k < n;
        s.boxes.outputs[k] = k < n && ((v >> k) & 1) != 0;
    }
    s.darkEnabled = n < kDarkBoxesFrom;
    if (s.darkEnabled) {
        s.boxes.allDark = (v & kAllDarkValue) != 0;
        s.boxes.noDark = (v & kNoDarkValue) != 0;
    }
    return s;
}

// Option 4 is excluded because it would be an off-event with action 0.
bool isEventMapOption(int option) {
    return (option >= 1 && option <= 3) || (option >= 1 + kOffEventOptionShift && option <= 3 + kOffEventOptionShift);
}

// Inputs 1 and 2 with option 6 give 6 + 64 + 32 = 102. An option that isEventMapOption rejects
// adds nothing, leaving a value below 16 that decodeEventMap would read as the older form.
int eventMapValue(const EventMapBoxes& boxes) {
    int v = 0;
    for (int i = 0; i < kEventMapInputs; ++i)
        if (boxes.inputs[i]) v |= 1 << i;
    if (boxes.option >= 1 && boxes.option <= 3) {
        v += kActionUnit * boxes.option;
    } else if (isEventMapOption(boxes.option)) {
        v += kOffEventBit + kActionUnit * (boxes.option - kOffEventOptionShift);
    }
    return v;
}

// 102 loses 64 and leaves 38: inputs 1 and 2, action 2, option 6. In the older form 2 becomes 20
// (input 2, option 1) and 6 becomes the same input with option 5. As v is at least 16 after the
// conversion, the result is always a valid option.
EventMapBoxes decodeEventMap(int par1Entry) {
    int v = limit(par1Entry, 0, kToolValueMax);
    int off = 0;
    if (v >= kOffEventBit) {
        off = kOffEventOptionShift;
        v -= kOffEventBit;
    }
    // The older form named one input by number; it becomes that input with "Execute".
    if (v < 4) {
        v = (1 << v) + kActionUnit;
        off = 0;
    } else if (v < 8) {
        v = (1 << (v - 4)) + kActionUnit;
        off = kOffEventOptionShift;
    } else if (v < kActionUnit) {
        v = kActionUnit;
    }
    EventMapBoxes b;
    for (int i = 0; i < kEventMapInputs; ++i) b.inputs[i] = ((v >> i) & 1) != 0;
    b.option = v / kActionUnit + off;
    return b;
}

}  // namespace tarvex
