#pragma once
// The tool's in-memory copy of one board's configuration plus the run-time
// state that every editor and transaction shares. Plain data: whoever changes
// fields calls the refreshes the change needs.

#include "GeneralSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

inline constexpr int kPinCount = 32;       // board pins 0..31
inline constexpr int kPinEntries = 33;     // plus the spare entry 32 the file reader may fill
inline constexpr int kAspectEntries = 13;  // aspects 0..12; no shape reaches 12
inline constexpr int kStepEntries = 10;    // steps 0..9; no shape reaches 9
inline constexpr int kPinConfigElements = 13;
inline constexpr int kEventInputs = 4;     // event inputs 0..3; element 4 is never used
inline constexpr int kEventElements = 5;

struct AspectStep {
    uint8_t opcode = 0;
    uint8_t fade = 0;
    uint8_t offset = 0;
    uint8_t par1 = 0;
    uint8_t par2 = 0;
    uint8_t par3 = 0;
    friend bool operator==(const AspectStep&, const AspectStep&) = default;
};

struct Aspect {
    std::string description;
    std::array<AspectStep, kStepEntries> steps{};
    friend bool operator==(const Aspect&, const Aspect&) = default;
};

struct PinRecord {
    std::string description;
    std::string deviceDescription;
    int16_t devicePointer = 0;  // head pin = this pin + devicePointer
    std::array<uint8_t, kPinConfigElements> pinConfig{};  // [0] = configuration type
    uint8_t pinConfigActive1 = 0;
    uint8_t initAspect = 0;  // 0 = none, n = aspect n-1
    uint8_t dccAddressCount = 0;
    uint8_t xdccAddressCount = 0;
    uint8_t pellamAddressCount = 0;
    uint8_t aspectConfig = 0;  // 2 = 12 x 3 steps, 3 = 4 x 9 steps, else no aspects
    std::array<Aspect, kAspectEntries> aspects{};
    friend bool operator==(const PinRecord&, const PinRecord&) = default;
};

struct EventControlEntry {
    std::array<int16_t, kEventElements> eventOn{};   // action 0..11, -1 = none
    std::array<int16_t, kEventElements> eventOff{};
    friend bool operator==(const EventControlEntry&, const EventControlEntry&) = default;
};

struct ConfigurationStore {
    GeneralSettings general;
    std::array<PinRecord, kPinEntries> pins{};
    std::array<EventControlEntry, kPinEntries> eventControl{};
    std::array<uint8_t, kPinEntries> dccAddressIndex{};
    std::array<uint8_t, kPinEntries> xdccAddressIndex{};
    std::array<uint8_t, kPinEntries> pellamAddressIndex{};
    std::string deviceFilePath;
    std::string deviceFileLabel;
    std::vector<std::string> deviceSourceFiles;
    std::string dataFileVersion;
    uint8_t currentPin = 0;
    uint8_t currentAspect = 0;
    uint8_t currentStep = 0;
    uint8_t numberingBase = 0;
    uint8_t moduleAddress = 0;
    uint8_t extendedAddress = 0;
    bool expertMode = false;
    bool suppressChangeEvents = false;
    std::string pendingOperation;

    // Address allocation: totals of the last passes, and the first basic
    // output / extended address the general page last showed.
    int16_t dccAddressTotal = 0;
    int16_t xdccAddressTotal = 0;
    int16_t pellamAddressTotal = 0;
    int dccFirstOutput = 0;
    int xdccFirstAddress = 0;
    friend bool operator==(const ConfigurationStore&, const ConfigurationStore&) = default;
};

// Start-up values, including the address indexes. Reading the device
// definitions file (the last start-up step) is the caller's job.
void initialiseStore(ConfigurationStore& store);

// A "Pin" record of a configuration file starts: counts become 1, aspects
// 0..11 lose their description and steps 0..8. Aspect 12, step 9, the pin
// configuration and the device membership stay.
void prepareLoadedPin(ConfigurationStore& store, int pin);

}  // namespace tarvex
