#pragma once
// The broadcast buttons for Pellam output modules. Module numbers are 0..15
// (0..31 while tunnelling); the buttons pass ModuleAddress, 0 or 15.

#include <string>

namespace tarvex {

class Link;

// "Clear All" / "Clear All 0": command 8, outputs 0..31, parameter 0.
void pellamClearAll(Link& link, int module);
// "Lamp Test" / "Lamp Test 0" / "Lamp Test 15": command 10, outputs 0..31, parameter 30.
void pellamLampTest(Link& link, int module);
// "Reset" / "Reset 15": one message, command 2, output 0, parameter 0.
void pellamReset(Link& link, int module);
// "PellamSend": one message to ModuleAddress with the three field texts
// "Command", "Output", "Parameter".
void pellamSend(Link& link, const std::string& command, const std::string& output, const std::string& parameter);

// The numeric value of a field text, rounded to the nearest whole number with
// halves to the even neighbour ("2.5" -> 2, "3.5" -> 4). Leading blanks are
// skipped; the number ends at the first character that cannot continue it;
// a text that does not start with a number counts as 0.
int pellamFieldValue(const std::string& text);

}  // namespace tarvex
