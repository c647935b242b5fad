/*
 * Keeps the grouping of pins into devices and prepares what the page shows of it. Each pin holds a
 * signed distance to its head; 0 makes it a head, and only then can its device description be
 * edited. Heads are found by adding that distance without wrapping, so the result may lie off the
 * board and is checked before it is used as an index. Numbers shown or typed include the store's
 * numberingBase, those stored do not.
 */
#include "DeviceGroup.h"

#include "FileMessages.h"
#include "NumericValue.h"

namespace tarvex {

namespace {

bool isBoardPin(int pin) { return pin >= 0 && pin < kPinCount; }

// The whole text is one number (spaces around it allowed): "12", " -3 ", "4.0".
bool isNumericText(std::string_view text) {
    std::size_t i = 0;
    const auto blank = [&](std::size_t k) { return text[k] == ' ' || text[k] == '\t'; };
    while (i < text.size() && blank(i)) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    while (i < text.size() && blank(i)) ++i;
    // At least one digit is needed, so "", "-" and "." fail while ".5" and "4." pass.
    return digits && i == text.size();
}

DeviceGroupView viewOf(const ConfigurationStore& store) {
    const int pin = store.currentPin;
    const PinRecord& r = store.pins[pin];
    DeviceGroupView view;
    view.pinText = std::to_string(deviceHead(store, pin) + store.numberingBase);
    view.descriptionEditable = r.devicePointer == 0;
    if (r.devicePointer == 0) {
        view.descriptionText = r.deviceDescription;
    } else {
        const int head = deviceHead(store, pin);
        const bool headIsDevice = isBoardPin(head) && store.pins[head].devicePointer == 0;
        view.descriptionText = headIsDevice ? store.pins[head].deviceDescription : std::string(kReferralIsNoDevice);
    }
    return view;
}

}  // namespace

int deviceHead(const ConfigurationStore& store, int pin) {
    return pin + store.pins[static_cast<std::size_t>(pin)].devicePointer;
}

void dissolveDevice(ConfigurationStore& store, int head) {
    if (!isBoardPin(head) || store.pins[head].devicePointer != 0) return;
    // Each pin's head comes from its own pointer, so resetting one pin does not hide the others.
    // They all become heads without a name; their other settings stay.
    for (int p = 0; p < kPinCount; ++p) {
        if (deviceHead(store, p) != head) continue;
        store.pins[p].devicePointer = 0;
        store.pins[p].deviceDescription.clear();
    }
}

DeviceGroupView showDeviceGroup(const ConfigurationStore& store) { return viewOf(store); }

DeviceGroupView refreshDeviceGroup(ConfigurationStore& store) {
    PinRecord& r = store.pins[store.currentPin];
    if (r.devicePointer != 0) r.deviceDescription.clear();
    return viewOf(store);
}

bool enterDevicePin(ConfigurationStore& store, std::string_view text) {
    if (!isNumericText(text)) return false;
    const double value = numericValue(text);
    const int base = store.numberingBase;
    // With base 1 and current pin 4, "3" gives 3 - 4 - 1 = -2, so the head is pin 2, shown as 3.
    // Rounding the difference matters for halves: with base 0 and pin 1, "2.5" gives 1.5, rounded
    // to 2, hence head 3.
    if (value < base || value > base + kPinCount - 1) return false;
    // The difference is what the 16-bit field receives, so it is rounded as a whole.
    store.pins[store.currentPin].devicePointer =
        static_cast<int16_t>(roundHalfEven(value - store.currentPin - base));
    return true;
}

bool enterDeviceDescription(ConfigurationStore& store, std::string_view text) {
    PinRecord& r = store.pins[store.currentPin];
    if (r.devicePointer != 0) return false;
    r.deviceDescription.assign(text);
    return true;
}

}  // namespace tarvex
