/*
 * Applies one user action to a step and returns how its row should then look. The action functions
 * store limited bytes through StepEncoding and finish in refreshRow, which normalises the step and
 * builds the whole view from the stored bytes. The step belongs to the caller and is changed in
 * place, so pin and numberingBase must be those the row is displayed with. The help tool functions
 * only look up which tool an opcode offers.
 */
#include "StepRowRules.h"

#include "InstructionTable.h"
#include "StepEncoding.h"

namespace tarvex {

namespace {

constexpr int kPatternToolFirst = 2;
constexpr int kPatternToolLast = 7;
constexpr int kToolValueMax = 127;

int limit(int value, int lo, int hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

}  // namespace

StepRowView refreshRow(AspectStep& step, int pin, int numberingBase) {
    // This must come first, since the view below is read from the cleaned fields. It also means
    // that a plain refresh can change the caller's step.
    normaliseStep(step);
    const InstructionInfo& i = instructionInfo(step.opcode);
    StepRowView v;
    v.listIndex = instructionListIndex(step.opcode);
    v.fadeAllowed = i.fadeAllowed;
    v.fadeChecked = step.fade != 0;
    v.used = {i.usesOffset, i.usesPar1, i.usesPar2, i.usesPar3};
    v.texts = {std::to_string(shownOffset(step.opcode, pin, step.offset, numberingBase)),
               std::to_string(shownPar1(step.opcode, step.par1, numberingBase)),
               std::to_string(shownPar2(step.par2)), std::to_string(shownPar3(step.par3))};
    // An unused field holds 0 and shows "0", whatever its encoding would make of 0.
    for (int f = 0; f < kStepFields; ++f)
        if (!v.used[f]) v.texts[f] = "0";
    v.fadeHeader = i.fadeAllowed ? kFadeHeader : "";
    v.headers = {i.offsetLabel, i.par1Label, i.par2Label, i.par3Label};
    v.duration = stepDurationText(step);
    return v;
}

StepRowView chooseRowInstruction(AspectStep& step, int opcode, int pin, int numberingBase) {
    // Limiting before the cast matters: -1 becomes opcode 0, whereas a bare cast would wrap it to
    // 255.
    chooseInstruction(step, static_cast<uint8_t>(limit(opcode, 0, kOpcodeEntries - 1)));
    return refreshRow(step, pin, numberingBase);
}

StepRowView setRowFade(AspectStep& step, bool checked, int pin, int numberingBase) {
    // fadeValue goes by the step's current opcode, so a ticked box stores 0 where Fade is not
    // allowed.
    step.fade = fadeValue(step.opcode, checked);
    return refreshRow(step, pin, numberingBase);
}

StepRowView commitField(AspectStep& step, StepField field, int entry, int pin, int numberingBase) {
    // Only the stored half of each result is kept, because refreshRow derives the text again from
    // the byte. Entering 12 in Par2 of a "Jump" step stores 8. An entry in a field the instruction
    // does not use is cleared again by the refresh.
    switch (field) {
    case StepField::Offset: step.offset = enterOffset(step.opcode, pin, entry, numberingBase).stored; break;
    case StepField::Par1: step.par1 = enterPar1(step.opcode, entry, numberingBase).stored; break;
    case StepField::Par2: step.par2 = enterPar2(step.opcode, entry).stored; break;
    case StepField::Par3: step.par3 = enterPar3(entry).stored; break;
    }
    return refreshRow(step, pin, numberingBase);
}

HelpTool par1HelpTool(int opcode) {
    const int tool = instructionInfo(opcode).helpTool;
    if (tool >= kPatternToolFirst && tool <= kPatternToolLast) return HelpTool::Pattern;
    if (tool == kHelpToolEventMap) return HelpTool::EventMap;
    return HelpTool::None;
}

HelpTool timeHelpTool(int opcode) {
    return instructionInfo(opcode).helpTool == kHelpToolTime ? HelpTool::Time : HelpTool::None;
}

int patternOutputCount(int opcode) {
    const int tool = instructionInfo(opcode).helpTool;
    // Within 2 to 7 the tool number is itself the number of outputs, so tool 5 offers five. Other
    // tools give 0.
    return tool >= kPatternToolFirst && tool <= kPatternToolLast ? tool : 0;
}

StepRowView takePar1FromTool(AspectStep& step, int toolValue, int pin, int numberingBase) {
    // The tool hands over the shown form, so the display offset is taken off. The second limit is
    // needed because the difference can leave the range: with an offset of 1, tool value 0 gives
    // -1 and is stored as 0.
    const int stored = limit(toolValue, 0, kToolValueMax) - instructionInfo(step.opcode).par1DisplayOffset;
    step.par1 = static_cast<uint8_t>(limit(stored, 0, kToolValueMax));
    return refreshRow(step, pin, numberingBase);
}

StepRowView takeTimeFromTool(AspectStep& step, int sliderValue, int baseEntry, int pin, int numberingBase) {
    // The slider obeys the opcode's own Par2 maximum, so 70 becomes 63 where that is the limit.
    // Both fields are set before the single refresh, so the duration is computed from the new
    // pair.
    step.par2 = enterPar2(step.opcode, sliderValue).stored;
    step.par3 = enterPar3(baseEntry).stored;
    return refreshRow(step, pin, numberingBase);
}

}  // namespace tarvex
