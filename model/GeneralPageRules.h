#pragma once
// The rules of the general settings page that are not plain ranges: the
// "board default" box of each LED row, the Pellam flex address that moves in
// groups of four outputs, the module eXtended address, which serial
// addressing controls are shown, and the hardware heading that follows the
// numbering base. Values as shown include NumberingBase (base).

#include "GeneralSettings.h"

#include <cstdint>
#include <string>

namespace tarvex {

// ---- LED rows: boxes 0..6 are the function bits, box 7 ("Idle Flash",
// "All Received Datagrams") shows grey while the LED does the board's default.
inline constexpr int kLedFunctionBoxes = 7;
inline constexpr int kLedDefaultBox = 7;

struct LedFunctionBoxes {
    uint8_t functions = 0;     // bits 0..6
    bool defaultShown = false;  // box 7 grey
    friend bool operator==(const LedFunctionBoxes&, const LedFunctionBoxes&) = default;
};

// A click on box (0..7); ticked = the box's state after the click.
LedFunctionBoxes ledFunctionBoxClicked(LedFunctionBoxes boxes, int box, bool ticked);
// The row as a read or a file load leaves it: no function bit means default.
LedFunctionBoxes ledFunctionBoxesFrom(uint8_t functions);

// ---- Pellam flex address (TextGenPellamaddr), stored in units of four.
inline constexpr int kPellamAddressMax = 127;
inline constexpr int kPellamFieldSpan = 4 * kPellamAddressMax;  // 508

// What the field shows: the first output of the group.
int pellamField(int pellamAddress, int base);
// A typed value, limited to base .. base + 508, as PellamAddress.
int pellamAddressFromField(int typed, int base);
// An arrow of its spinner: one group up or down, within 0..127.
int pellamAddressStepped(int pellamAddress, int delta);

// ---- module eXtended address (TextGenXaddr)
inline constexpr int kModuleExtendedAddressMax = 95;
int moduleExtendedAddressFromField(int typed, int base);

// ---- serial addressing frame: which boxes and fields are shown.
struct SerialAddressingVisibility {
    bool flexAddressFields = false;  // TextGenPellamaddr, UpDownGenPellamaddr, LabelGenXA(4)
    bool nativeModeBox = true;       // CheckGenTarvexNative
    bool flexAddressingBox = true;   // CheckGenPellamaddr
    friend bool operator==(const SerialAddressingVisibility&, const SerialAddressingVisibility&) = default;
};
SerialAddressingVisibility serialAddressingVisibility(const GeneralSettings& g);

// ---- LabelGenHWCPin for base 1 or 0.
std::string hardwarePinHeading(int base);

}  // namespace tarvex
