#pragma once
// The broadcast buttons for Pellam output modules. Module numbers are 0..15
// (0..31 while tunnelling); the buttons pass ModuleAddress, 0 or 15.

#include <array>
#include <string>

namespace tarvex {

class Link;

// "Clear All" / "Clear All 0": command 8, outputs 0..31, parameter 0.
void pellamClearAll(Link& link, int module);
// "Lamp Test" / "Lamp Test 0" / "Lamp Test 15": command 10, outputs 0..31, parameter 30.
void pellamLampTest(Link& link, int module);
// "Reset" / "Reset 15": one message, command 2, output 0, parameter 0.
void pellamReset(Link& link, int module);
// The seven broadcast buttons of the Test tab, in their order there: what
// each sends and to which module, so that the window only lays them out.
enum class PellamBroadcastKind { ClearAll, LampTest, Reset };
inline constexpr int kBoardModule = -1;  // the board's own ModuleAddress
struct PellamBroadcastButton {
    const char* name;     // control name; a group of buttons shares it
    int index;            // the button's index in its group
    const char* caption;
    PellamBroadcastKind kind;
    int module;           // 0..15, or kBoardModule
};
inline constexpr std::array<PellamBroadcastButton, 7> kPellamBroadcastButtons{{
    {"Command_Clr", 0, "Clear All", PellamBroadcastKind::ClearAll, kBoardModule},
    {"Command_Clr", 1, "Clear All 0", PellamBroadcastKind::ClearAll, 0},
    {"Command_LT", 0, "Lamp Test", PellamBroadcastKind::LampTest, kBoardModule},
    {"Command_LT", 1, "Lamp Test 0", PellamBroadcastKind::LampTest, 0},
    {"Command_LT", 2, "Lamp Test 15", PellamBroadcastKind::LampTest, 15},
    {"CommandReset", 0, "Reset", PellamBroadcastKind::Reset, kBoardModule},
    {"CommandReset", 1, "Reset 15", PellamBroadcastKind::Reset, 15},
}};
// One press of a broadcast button.
void pellamBroadcast(Link& link, const PellamBroadcastButton& button);

// "PellamSend": one message to ModuleAddress with the three field texts
// "Command", "Output", "Parameter".
void pellamSend(Link& link, const std::string& command, const std::string& output, const std::string& parameter);

// The numeric value of a field text, rounded to the nearest whole number with
// halves to the even neighbour ("2.5" -> 2, "3.5" -> 4). Leading blanks are
// skipped; the number ends at the first character that cannot continue it;
// a text that does not start with a number counts as 0.
int pellamFieldValue(const std::string& text);

}  // namespace tarvex
