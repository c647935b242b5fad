#pragma once
// Pin configuration types 0..5 (PinConfig element 0), their parameter pages,
// the defaults a page fills in when chosen for a pin of another type, the
// entry ranges of the parameter boxes and the flag encodings of element 2.
// Data and pure rules only: the pin configuration pages, the files and the
// pin transactions call them.

#include "ConfigurationStore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

// PinConfig element 0.
inline constexpr uint8_t kPinTypeNotConfigured = 0;
inline constexpr uint8_t kPinTypeServo = 1;
inline constexpr uint8_t kPinTypePwm = 2;
inline constexpr uint8_t kPinTypePwmInverted = 3;
inline constexpr uint8_t kPinTypeInput = 4;
inline constexpr uint8_t kPinTypeInputLowActive = 5;
inline constexpr uint8_t kPinTypeCount = 6;  // 6 and above are unknown

bool isKnownPinType(int type);

// Elements a type uses, its own element 0 included: what the data file and
// the board carry for it (servo 12, PWM 6, input 5, anything else 1).
constexpr int pinConfigElementCount(int type) {
    switch (type) {
    case kPinTypeServo: return 12;
    case kPinTypePwm:
    case kPinTypePwmInverted: return 6;
    case kPinTypeInput:
    case kPinTypeInputLowActive: return 5;
    default: return 1;
    }
}

// Tabs of the pin configuration pages.
enum class PinConfigPage : int { Clear = 0, Servo = 1, Pwm = 2, Input = 3 };
inline constexpr int kPinConfigPageCount = 4;

// Tab captions "Clear", "Servo", "PWM", "Input".
const char* pinConfigPageCaption(PinConfigPage page);
// The page that shows type; nullopt for an unknown type (the caller shows
// unknownConfigurationMessage and keeps the page it had).
std::optional<PinConfigPage> pageForType(int type);
// Whether type already belongs to page (choosing that page then changes nothing).
bool pageMatchesType(PinConfigPage page, int type);

inline constexpr const char* kPinNotConfiguredText = "Pin is not configured";
inline constexpr const char* kPwmInvertedCaption = "Inverted";
inline constexpr const char* kInputLowActiveCaption = "Low Active";
inline constexpr const char* kHardwareMismatchWarning = "Warning: Hardware Configuration Mismatch";
inline constexpr const char* kUnknownConfigurationText = "Unknown configuration: ";
// "Unknown configuration: " followed by the type in decimal.
std::string unknownConfigurationMessage(int type);

// The PWM page's "Inverted" box shows type - 2 and sets type 2 + box; the
// input page's "Low Active" box likewise with 4.
inline uint8_t pwmTypeForInverted(bool inverted) { return inverted ? kPinTypePwmInverted : kPinTypePwm; }
inline uint8_t inputTypeForLowActive(bool lowActive) {
    return lowActive ? kPinTypeInputLowActive : kPinTypeInput;
}

// Defaults a page fills in. Element 12 is never touched by them.
struct PinConfigDefaults {
    uint8_t type = 0;                   // element 0; the "Input" page starts low active (5)
    uint8_t active1 = 0;                // PinConfigActive1
    std::array<uint8_t, 11> params{};   // elements 1..11
};
const PinConfigDefaults& pageDefaults(PinConfigPage page);

// The 13 elements of a page's defaults (element 12 = 0; applyPageDefaults
// keeps the pin's own element 12).
std::array<uint8_t, kPinConfigElements> defaultPinConfig(PinConfigPage page);

// Writes the page's defaults (type, elements 1..11, PinConfigActive1).
void applyPageDefaults(PinRecord& pin, PinConfigPage page);

// The user chooses a tab: the page's defaults replace the pin's
// configuration unless the pin's type already belongs to that page. Returns
// true when the defaults were applied.
bool choosePage(PinRecord& pin, PinConfigPage page);

// One parameter box of a page. Shown = stored - storedOffset. The typed entry
// is limited to typedMin..typedMax on commit; the up-down keeps to its own
// range, which differs for "MaxAcc" and "BounceUp".
struct PinParameterBox {
    PinConfigPage page;
    const char* control;  // e.g. "TextSrvInitPos"
    const char* upDown;   // e.g. "UpDownIP"
    const char* label;
    int element;          // PinConfig element
    int typedMin, typedMax;
    int upDownMin, upDownMax;
    int storedOffset;     // 64 where the element holds shown + 64, else 0
};

// Every box of the three pages, in page order and in table order within a page.
const std::vector<PinParameterBox>& pinParameterBoxes();
// The box with that control name, or nullptr.
const PinParameterBox* findPinParameterBox(const std::string& control);

// Committing a typed value: the nearest bound when outside the typed range.
int limitTypedParameter(const PinParameterBox& box, int entry);
// Up-down value, no typed-range check (the up-down keeps to its own range).
int limitUpDownParameter(const PinParameterBox& box, int value);
uint8_t storedParameter(const PinParameterBox& box, int shown);
int shownParameter(const PinParameterBox& box, uint8_t stored);

// Servo position values (element 1, 3, 8, 10 and PinConfigActive1 "Position")
// are stored as the shown value plus 64.
inline constexpr int kServoPositionBias = 64;
inline int shownServoPosition(uint8_t stored) { return stored - kServoPositionBias; }
inline uint8_t storedServoPosition(int shown) { return static_cast<uint8_t>(shown + kServoPositionBias); }

// Servo flags, element 2: bits 0..2 range option 0..4, bit 3 set by every
// edit of the tool, bit 4 "Auto Suspend", bit 5 "Suspended", bit 6 "Servo
// Initialised" (shown only; no edit writes it).
inline constexpr std::array<const char*, 5> kServoRangeCaptions = {"Off", "S", "M", "L", "XL"};
inline constexpr const char* kServoAutoSuspendCaption = "Auto Suspend";
inline constexpr const char* kServoSuspendedCaption = "Suspended";
inline constexpr const char* kServoInitialisedCaption = "Servo Initialised";
struct ServoFlags {
    int range = 0;  // 0..4; a stored range above 4 shows as 0 ("Off")
    bool autoSuspend = false;
    bool suspended = false;
    bool initialised = false;
    friend bool operator==(const ServoFlags&, const ServoFlags&) = default;
};
ServoFlags decodeServoFlags(uint8_t element2);
// range + 8 + 16 * autoSuspend + 32 * suspended; bit 6 is always cleared.
uint8_t encodeServoFlags(int range, bool autoSuspend, bool suspended);
// A servo's element 2 travels to the board, and is kept, modulo 64.
inline uint8_t servoFlagsForBoard(uint8_t element2) { return element2 % 64; }

// PWM flags, element 2: bit 0 drive mode, bit 1 acceleration mode, each
// 0 "Logaritmic", 1 "Linear".
inline constexpr std::array<const char*, 2> kPwmModeCaptions = {"Logaritmic", "Linear"};
struct PwmFlags {
    int driveMode = 0;
    int accelMode = 0;
    friend bool operator==(const PwmFlags&, const PwmFlags&) = default;
};
PwmFlags decodePwmFlags(uint8_t element2);
uint8_t encodePwmFlags(int driveMode, int accelMode);

// The servo and input pages warn when the general page has a sink or source
// driver fitted for the pin's group of eight (group = pin / 8).
bool hardwareConfigMismatch(const GeneralSettings& general, int pin);

// Parameter names by type, parameter n = element n ("" = unused). Index 0 is
// unused; the live value PinConfigActive1 is "Position" (servo) or "Level" (PWM).
const std::array<const char*, 12>& parameterNames(int type);

}  // namespace tarvex
