#pragma once
// Multi-pin devices: one pin is the head and carries the device's name, the
// others point to it (head = pin + DevicePointer). These are the rules of the
// device group on the device configuration page (TextDevicePin,
// TextDeviceDescription) and of dissolving a device before another is loaded
// over it.

#include "ConfigurationStore.h"

#include <string>
#include <string_view>

namespace tarvex {

// pin + DevicePointer(pin); may lie outside 0..31 when the pointer is corrupt.
int deviceHead(const ConfigurationStore& store, int pin);

// Only for a head or a single pin (pointer 0): every pin 0..31 that points to
// head, head included, becomes a single pin without device name. A member
// pin given as head dissolves nothing.
void dissolveDevice(ConfigurationStore& store, int head);

struct DeviceGroupView {
    std::string pinText;          // TextDevicePin
    std::string descriptionText;  // TextDeviceDescription
    bool descriptionEditable = false;
    friend bool operator==(const DeviceGroupView&, const DeviceGroupView&) = default;
};

// The boxes when the page shows CurrentPin: the head's pin number (plus
// NumberingBase) and the device name, or "<Referral is no Device !>" when the
// pin points to a pin that is itself a member.
DeviceGroupView showDeviceGroup(const ConfigurationStore& store);

// The same on a click into TextDevicePin and when it loses focus; a member
// pin's own DeviceDescription is emptied then.
DeviceGroupView refreshDeviceGroup(ConfigurationStore& store);

// Typing in TextDevicePin: a number in NumberingBase..NumberingBase+31 makes
// that pin CurrentPin's head; any other text changes nothing. Returns true
// when the pointer was set.
bool enterDevicePin(ConfigurationStore& store, std::string_view text);

// Typing in TextDeviceDescription: stored only while the box is editable
// (CurrentPin's pointer is 0). Returns true when stored.
bool enterDeviceDescription(ConfigurationStore& store, std::string_view text);

}  // namespace tarvex
