#pragma once
// One row of the step grid: what it shows for its step, and how each box and
// the instruction list commit into the step. Every action ends in Refresh
// row, which makes the step agree with its instruction (unused fields and a
// forbidden Fade become 0) and tells the row how to look. The encodings and
// limits themselves are StepEncoding's.

#include "ConfigurationStore.h"

#include <array>
#include <string>

namespace tarvex {

inline constexpr int kStepRows = 9;  // rows 0..8 edit steps 0..8

// The four parameter boxes of a row, in their column order.
enum class StepField { Offset = 0, Par1 = 1, Par2 = 2, Par3 = 3 };
inline constexpr int kStepFields = 4;

inline constexpr const char* kFadeHeader = "Fade";
inline constexpr const char* kHelpToolNotAvailable = "Help tool not available for this box with the selected command";

// What Refresh row leaves on screen.
struct StepRowView {
    int listIndex = 0;                      // item of ComboPAspInst
    bool fadeAllowed = false;               // CheckPAspFade shown (while the row is)
    bool fadeChecked = false;
    std::array<bool, kStepFields> used{};   // false: grey background, the field holds 0
    std::array<std::string, kStepFields> texts;  // the boxes in their shown forms
    // Column headers: the grid's headers always describe the last refreshed row.
    std::string fadeHeader;                 // LabelPAspHFade: "Fade" or ""
    std::array<std::string, kStepFields> headers;  // LabelPAspOffset, ..HParam1, ..HParam2, ..HParam3
    std::string duration;                   // LabelPAspTime
    friend bool operator==(const StepRowView&, const StepRowView&) = default;
};

// Refresh row: normalises step and returns its view. pin is the pin being
// edited (P.O. is shown relative to it).
StepRowView refreshRow(AspectStep& step, int pin, int numberingBase);

// The row's actions; each stores the limited entry and ends in Refresh row,
// so the returned texts hold the limit written back.
StepRowView chooseRowInstruction(AspectStep& step, int opcode, int pin, int numberingBase);
StepRowView setRowFade(AspectStep& step, bool checked, int pin, int numberingBase);
StepRowView commitField(AspectStep& step, StepField field, int entry, int pin, int numberingBase);

// Help tools a double-click opens.
enum class HelpTool { None, Pattern, EventMap, Time };
// On the Par1 box: the pattern tool (helpTool 2..7) or the event-map tool (16).
HelpTool par1HelpTool(int opcode);
// On the Par2 and Par3 boxes and the time label: the time tool (helpTool 9).
HelpTool timeHelpTool(int opcode);
// How many outputs the pattern tool offers for opcode (its helpTool 2..7).
int patternOutputCount(int opcode);

// Taking a tool's result back: Par1 from the pattern or event-map tool (the
// value the tool shows, 0..127); Par2 and Par3 from the time tool.
StepRowView takePar1FromTool(AspectStep& step, int toolValue, int pin, int numberingBase);
StepRowView takeTimeFromTool(AspectStep& step, int sliderValue, int baseEntry, int pin, int numberingBase);

}  // namespace tarvex
