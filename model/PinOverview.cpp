/*
 * Turns the store into display text, one row per pin in ascending order. pinOverview treats each
 * pin on its own: names, configuration and aspects come from the pin's record, the device name may
 * come from another pin's record, and addresses combine the pin's counts with the store's index
 * arrays. The store is only read, so the indexes must be up to date before the call.
 */
#include "PinOverview.h"

#include "AddressAllocation.h"
#include "PinConfiguration.h"

namespace tarvex {

namespace {

std::string configurationText(int type) {
    switch (type) {
    case kPinTypeNotConfigured: return "-";
    case kPinTypeServo: return "Servo";
    case kPinTypePwm: return "PWM";
    case kPinTypePwmInverted: return "PWM inverted";
    case kPinTypeInput: return "Input";
    case kPinTypeInputLowActive: return "Input low active";
    default: return "Unknown (" + std::to_string(type) + ")";
    }
}

std::string aspectsText(int aspectConfig) {
    if (aspectConfig == 2) return "12 x 3 steps";
    if (aspectConfig == 3) return "4 x 9 steps";
    return "-";
}

}  // namespace

std::vector<PinOverviewRow> pinOverview(const ConfigurationStore& store, bool checkXaddress) {
    std::vector<PinOverviewRow> rows;
    rows.reserve(kPinCount);
    const int base = store.numberingBase;
    for (int p = 0; p < kPinCount; ++p) {
        const PinRecord& r = store.pins[p];
        PinOverviewRow row;
        row.pin = p;
        row.number = std::to_string(p + base);
        row.description = r.description;
        row.configuration = configurationText(r.pinConfig[0]);
        row.aspects = aspectsText(r.aspectConfig);
        // The stored value is one above the aspect number: 0 means none, 1 shows "0" and 5 shows
        // "4".
        row.initialAspect = r.initAspect == 0 ? "-" : std::to_string(r.initAspect - 1);
        // The pointer counts from this pin, so pin 5 with pointer 2 has pin 7 as head, shown as
        // "8" when the base is 1. The range test below must come before head indexes the pin
        // array.
        const int head = p + r.devicePointer;
        if (r.devicePointer != 0 && head >= 0 && head < kPinCount) {
            row.headPin = std::to_string(head + base);
            row.device = store.pins[head].deviceDescription;
        } else if (r.devicePointer == 0 && !r.deviceDescription.empty()) {
            // Pointer 0 alone does not make a head. Without a description of its own the pin
            // leaves both device and headPin empty.
            row.headPin = row.number;
            row.device = r.deviceDescription;
        } else if (r.devicePointer != 0) {
            row.headPin = "?";  // a pointer off the board: no device to name
        }
        row.dccAddress = showPinDccAddress(r.dccAddressCount, store.dccFirstOutput, store.dccAddressIndex[p]);
        row.xdccAddress = showPinXdccAddress(r.xdccAddressCount, store.xdccFirstAddress, store.xdccAddressIndex[p]);
        // Built afresh for each pin, because the two Pellam fields are then replaced with this
        // pin's values.
        SerialAddressInputs in = serialAddressInputs(store, checkXaddress);
        in.pellamAddressCount = r.pellamAddressCount;
        in.pellamAddressIndex = store.pellamAddressIndex[p];
        row.serialAddress = showPinSerialAddress(in).serialAddress;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tarvex
