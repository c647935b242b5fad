/*
 * Builds the simulated board's factory state and reads a few facts back out of its wire bytes.
 */
#include "BoardMemory.h"

namespace tarvex::sim {

// For the identification string the result is an upper limit; for the other items it is the exact
// number of bytes.
std::optional<int> generalItemLength(int item) {
    switch (item) {
    case kItemVersion: return 4;
    case kItemHardware: return 4;
    case kItemExtendedAddress: return 1;
    case kItemGroupMask: return 4;
    case kItemDccAddress: return 2;
    case kItemDccOptions: return 1;
    case kItemGreenLed: return 1;
    case kItemOrangeLed: return 1;
    case kItemPellam: return 2;
    case kItemIdString: return kIdStringMax;
    case kItemEnableMap: return 2;
    case kItemXdccAddress: return 2;
    case kItemSerial: return 2;
    default: return std::nullopt;
    }
}

// Fills the general items only: pins take their defaults from the PinMemory initialisers, and slot
// 9, which has no item, stays empty.
BoardMemory BoardMemory::factoryDefaults() {
    BoardMemory m;
    m.general[kItemVersion].assign(kSimulatedFirmwareVersion.begin(), kSimulatedFirmwareVersion.end());
    m.general[kItemHardware] = {3, 3, 3, 3};
    m.general[kItemExtendedAddress] = {0};
    m.general[kItemGroupMask] = {0, 0, 0, 0};
    // Address 1, sent as 1 mod 64 and 1 div 64.
    m.general[kItemDccAddress] = {1, 0};
    m.general[kItemDccOptions] = {2};  // 250 ms packet retention
    m.general[kItemGreenLed] = {0};
    m.general[kItemOrangeLed] = {0};
    m.general[kItemPellam] = {0, 0};
    const std::string id = "Tarvex";
    m.general[kItemIdString].assign(id.begin(), id.end());
    // Both masks all ones: no initial event enabled.
    m.general[kItemEnableMap] = {15, 15};
    m.general[kItemXdccAddress] = {1, 0};
    m.general[kItemSerial] = {0, 0};  // off; 9600 baud, 7 data bits, no parity, 1 stop bit
    return m;
}

std::string BoardMemory::idString() const {
    const auto& b = general[kItemIdString];
    return std::string(b.begin(), b.end());
}

// The first byte from 16 to 31 decides, and its low three bits are the count: the default bytes 1,
// 17, 64 give 17 & 7 = 1. The pin is used as an index unchecked, so it must be in range.
int BoardMemory::pellamAddressCount(int pin) const {
    for (uint8_t b : pins[pin].addressConfig)
        if (b >= 16 && b <= 31) return b & 7;
    return 0;
}

}  // namespace tarvex::sim
