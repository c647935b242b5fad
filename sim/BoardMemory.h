#pragma once
// Everything the simulated board keeps, in the form it travels on the wire:
// the board stores bytes, the tool decodes them. Keeping wire bytes means a
// read returns exactly what a write sent, which is what a real board does.

#include "WireRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::sim {

// General item numbers (second byte of commands 96 and 112).
enum GeneralItem : uint8_t {
    kItemVersion = 0,         // read only; a write of item 0 is the erase request
    kItemHardware = 1,
    kItemExtendedAddress = 2,
    kItemGroupMask = 3,
    kItemDccAddress = 4,
    kItemDccOptions = 5,
    kItemGreenLed = 6,
    kItemOrangeLed = 7,
    kItemPellam = 8,
    kItemIdString = 10,
    kItemEnableMap = 11,
    kItemXdccAddress = 12,
    kItemSerial = 13,
};
inline constexpr int kGeneralItemCount = 14;
inline constexpr int kIdStringMax = 12;

// Number of data bytes a general item holds; nullopt for items the board does
// not have (9 and anything above 13). The identification string is 0..12.
std::optional<int> generalItemLength(int item);

inline constexpr int kAspectCount = 13;
inline constexpr int kStepCount = 10;
// Opcode byte (opcode + 16 x fade) and W0..W3, as written by command 99.
using StepBytes = std::array<uint8_t, 5>;

inline constexpr uint8_t kInitByteNone = 127;
// Event byte of input e with no action: upper four bits e, lower four 15.
constexpr uint8_t noEventAction(int input) { return uint8_t(16 * input + 15); }

struct PinMemory {
    uint8_t aspectConfig = 0;
    std::array<std::array<StepBytes, kStepCount>, kAspectCount> steps{};
    uint8_t initByte = kInitByteNone;
    std::array<uint8_t, 4> eventOn{noEventAction(0), noEventAction(1), noEventAction(2), noEventAction(3)};
    std::array<uint8_t, 4> eventOff{noEventAction(0), noEventAction(1), noEventAction(2), noEventAction(3)};
    // In the order written: one DCC byte, one Pellam byte, one device pointer.
    std::array<uint8_t, 3> addressConfig{1, 16 + 1, 64};
    // Configuration type followed by its parameters, as in command 97/65.
    std::vector<uint8_t> permanentConfig{0};
    std::vector<uint8_t> activeConfig{0};

    bool operator==(const PinMemory&) const = default;
};

struct BoardMemory {
    std::array<std::vector<uint8_t>, kGeneralItemCount> general;
    std::array<PinMemory, kPinCount> pins;

    // A board straight from the factory, or after an erase.
    static BoardMemory factoryDefaults();

    std::string idString() const;
    uint8_t moduleExtendedAddress() const { return general[kItemExtendedAddress][0]; }
    // Number of Pellam addresses a pin occupies, from its address bytes.
    int pellamAddressCount(int pin) const;

    bool operator==(const BoardMemory&) const = default;
};

// Firmware version the simulated board reports (general item 0): 3.2.0.14.
inline constexpr std::array<uint8_t, 4> kSimulatedFirmwareVersion{3, 2, 0, 14};

}  // namespace tarvex::sim
