#pragma once
// The arithmetic of the three help tools of the step grid: the time tool
// (a value 0..63 and a base 0..3), the pattern tool (output boxes and the two
// dark-phase boxes) and the event-map tool (four event inputs and an action).
// The dialogs only bind their boxes to these functions.

#include <array>
#include <string>

namespace tarvex {

// Time tool: one tick is 20 ms; value v with base b lasts v * 8^b ticks.
inline constexpr int kTimeValueMax = 63;
inline constexpr int kTimeBaseMax = 3;
std::string formatDuration(int value, int base);
// TextCTBase on a click or when left: 0..3.
int limitTimeBase(int entry);
// LabelCTMaxTimeValue for a base.
inline std::string maxTimeText(int base) { return formatDuration(kTimeValueMax, base); }

// Pattern tool: bit i = "Output +i"; "All Dark" adds 32, "No Dark-phase" 64
// (the bits of outputs +5 and +6, which patterns of six or seven outputs use).
inline constexpr int kPatternOutputs = 7;
inline constexpr int kAllDarkValue = 32;
inline constexpr int kNoDarkValue = 64;
struct PatternBoxes {
    std::array<bool, kPatternOutputs> outputs{};
    bool allDark = false;
    bool noDark = false;
    friend bool operator==(const PatternBoxes&, const PatternBoxes&) = default;
};
int patternValue(const PatternBoxes& boxes);

// Ticking one dark-phase box unticks the other; unticking leaves the other.
void clickAllDark(PatternBoxes& boxes, bool checked);
void clickNoDark(PatternBoxes& boxes, bool checked);

// How the opener sets the tool up from a Par1 entry for outputCount (2..7)
// outputs: boxes beyond the count are cleared and disabled; with six or more
// outputs the dark-phase boxes are cleared and disabled, else they take bits
// 5 and 6. An entry outside 0..127 is first limited to that range.
struct PatternToolSetup {
    PatternBoxes boxes;
    std::array<bool, kPatternOutputs> outputEnabled{};
    bool darkEnabled = false;
    friend bool operator==(const PatternToolSetup&, const PatternToolSetup&) = default;
};
PatternToolSetup patternToolSetup(int par1Entry, int outputCount);

// Event-map tool: bits 0..3 the inputs, bits 4..5 the action (1 execute,
// 2 disable, 3 enable), bit 6 the off-event. Options 1..3 are the on-event
// actions, 5..7 the off-event ones; 0 = none selected.
inline constexpr int kEventMapInputs = 4;
inline constexpr int kNoEventOption = 0;
struct EventMapBoxes {
    std::array<bool, kEventMapInputs> inputs{};
    int option = kNoEventOption;
    friend bool operator==(const EventMapBoxes&, const EventMapBoxes&) = default;
};
int eventMapValue(const EventMapBoxes& boxes);
bool isEventMapOption(int option);  // 1, 2, 3, 5, 6, 7

// The boxes for a Par1 entry, converting the older form (bits 0..5 below 16:
// 0..3 the on-event of that input, 4..7 the off-event of input value - 4;
// 8..15 name no input). An entry outside 0..127 is first limited to that range.
EventMapBoxes decodeEventMap(int par1Entry);

}  // namespace tarvex
