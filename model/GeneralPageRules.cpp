/*
 * Turns clicks and typed numbers on the general settings page into the values to store, and stored
 * values back into what is shown. The functions are pure: they take the current state, return the
 * new one and leave storing it to the caller.
 */
#include "GeneralPageRules.h"

#include <algorithm>

namespace tarvex {

LedFunctionBoxes ledFunctionBoxClicked(LedFunctionBoxes boxes, int box, bool ticked) {
    if (box == kLedDefaultBox) {
        // Ticking "default" (or clicking it while grey) hands the LED back to the board.
        if (ticked || boxes.defaultShown) return {0, true};
        return boxes;
    }
    if (box < 0 || box >= kLedFunctionBoxes) return boxes;
    const auto bit = static_cast<uint8_t>(1u << box);
    if (ticked) {
        boxes.functions = static_cast<uint8_t>(boxes.functions | bit);
        boxes.defaultShown = false;
    } else {
        boxes.functions = static_cast<uint8_t>(boxes.functions & ~bit);
        // Clearing the last function bit brings the default back: functions 4 with box 2 unticked
        // become 0.
        if (boxes.functions == 0) boxes.defaultShown = true;
    }
    return boxes;
}

LedFunctionBoxes ledFunctionBoxesFrom(uint8_t functions) {
    // Bit 7 belongs to no function box, so a byte of 0x80 counts as empty and shows the default.
    const auto bits = static_cast<uint8_t>(functions & 0x7F);
    return {bits, bits == 0};
}

int pellamField(int pellamAddress, int base) { return pellamAddress * 4 + base; }

int pellamAddressFromField(int typed, int base) {
    const int v = std::clamp(typed, base, base + kPellamFieldSpan);
    return (v - base) / 4;
}

int pellamAddressStepped(int pellamAddress, int delta) {
    // Just the sign of delta counts, so a delta of 5 still moves one group.
    if (delta < 0 && pellamAddress > 0) return pellamAddress - 1;
    if (delta > 0 && pellamAddress < kPellamAddressMax) return pellamAddress + 1;
    return pellamAddress;
}

int moduleExtendedAddressFromField(int typed, int base) {
    return std::clamp(typed, base, base + kModuleExtendedAddressMax) - base;
}

SerialAddressingVisibility serialAddressingVisibility(const GeneralSettings& g) {
    SerialAddressingVisibility v;
    v.flexAddressFields = g.pellamFlexAddressing != 0;
    v.nativeModeBox = g.pellamFlexAddressing == 0;
    v.flexAddressingBox = g.nativeMode == 0;
    return v;
}

std::string hardwarePinHeading(int base) {
    return base == 1 ? "Pin       1..8         9..16      17..24       25..32"
                     : "Pin       0..7         8..15      16..23       24..31";
}

}  // namespace tarvex
