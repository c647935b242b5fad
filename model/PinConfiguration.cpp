/*
 * Holds the rules that link a pin's stored bytes to its type, page, defaults and parameter boxes.
 * Element 0 decides the page, and choosing a page of another kind overwrites the pin with that
 * page's defaults. Each box in one static table gives its element, its two ranges and its offset,
 * and the limit and conversion functions work from that entry. Limiting and converting are
 * separate steps: a caller limits a shown value first, then converts it to the stored byte.
 * Element 2 has no box and goes through the flag functions instead.
 */
#include "PinConfiguration.h"

namespace tarvex {

bool isKnownPinType(int type) { return type >= 0 && type < kPinTypeCount; }

const char* pinConfigPageCaption(PinConfigPage page) {
    switch (page) {
    case PinConfigPage::Clear: return "Clear";
    case PinConfigPage::Servo: return "Servo";
    case PinConfigPage::Pwm: return "PWM";
    case PinConfigPage::Input: return "Input";
    }
    // Reached only when a number outside the enum was cast to a page.
    return "";
}

// Two types can share a page, so the page alone does not tell the type: 2 and 3 both give PWM.
std::optional<PinConfigPage> pageForType(int type) {
    switch (type) {
    case kPinTypeNotConfigured: return PinConfigPage::Clear;
    case kPinTypeServo: return PinConfigPage::Servo;
    case kPinTypePwm:
    case kPinTypePwmInverted: return PinConfigPage::Pwm;
    case kPinTypeInput:
    case kPinTypeInputLowActive: return PinConfigPage::Input;
    default: return std::nullopt;
    }
}

bool pageMatchesType(PinConfigPage page, int type) {
    const auto p = pageForType(type);
    // An unknown type matches no page, so choosing any tab for such a pin replaces its
    // configuration.
    return p && *p == page;
}

std::string unknownConfigurationMessage(int type) {
    return kUnknownConfigurationText + std::to_string(type);
}

const PinConfigDefaults& pageDefaults(PinConfigPage page) {
    // A new servo starts centred (64 = shown 0) with no bounce; a new input as
    // low active with both debounce delays 4.
    static const PinConfigDefaults clear{kPinTypeNotConfigured, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // The list starts at element 1, so its eighth value, 64, is element 8, BounceDown, which shows
    // as 0. Element 2 starts at 0, without the bit 3 that a later flag edit sets.
    static const PinConfigDefaults servo{kPinTypeServo, 64, {64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0}};
    static const PinConfigDefaults pwm{kPinTypePwm, 0, {0, 0, 28, 0, 31, 0, 0, 0, 0, 0, 0}};
    static const PinConfigDefaults input{kPinTypeInputLowActive, 0, {0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0}};
    switch (page) {
    case PinConfigPage::Servo: return servo;
    case PinConfigPage::Pwm: return pwm;
    case PinConfigPage::Input: return input;
    case PinConfigPage::Clear: break;
    }
    return clear;
}

std::array<uint8_t, kPinConfigElements> defaultPinConfig(PinConfigPage page) {
    const PinConfigDefaults& d = pageDefaults(page);
    std::array<uint8_t, kPinConfigElements> e{};
    e[0] = d.type;
    // params[0] is element 1, hence the shift by one. Element 12 keeps the zero from the
    // initialiser.
    for (std::size_t n = 0; n < d.params.size(); ++n) e[n + 1] = d.params[n];
    return e;
}

void applyPageDefaults(PinRecord& pin, PinConfigPage page) {
    const PinConfigDefaults& d = pageDefaults(page);
    pin.pinConfig[0] = d.type;
    for (std::size_t n = 0; n < d.params.size(); ++n) pin.pinConfig[n + 1] = d.params[n];
    pin.pinConfigActive1 = d.active1;
}

bool choosePage(PinRecord& pin, PinConfigPage page) {
    // Tested before anything is written, so choosing the PWM tab for an inverted PWM pin keeps
    // type 3 and its parameters.
    if (pageMatchesType(page, pin.pinConfig[0])) return false;
    applyPageDefaults(pin, page);
    return true;
}

const std::vector<PinParameterBox>& pinParameterBoxes() {
    using P = PinConfigPage;
    // Each row gives page, control, up-down, label, element, typed limits, up-down limits and
    // offset, in that order. The limits are in shown units, before the offset is added. The row
    // order is also the order in which a page's boxes are listed.
    static const std::vector<PinParameterBox> boxes = {
        {P::Servo, "TextSrvInitPos", "UpDownIP", "Initial Position", 1, -64, 63, -64, 63, 64},
        {P::Servo, "TextMidpoint", "UpDownMidpoint", "Midpoint", 3, -64, 63, -64, 63, 64},
        {P::Servo, "TextSrvAntiMass", "UpDownAM", "1/Mass", 4, 0, 127, 0, 127, 0},
        {P::Servo, "TextSrvFriction", "UpDownFriction", "Damping", 5, 0, 127, 0, 127, 0},
        {P::Servo, "TextSrvMaxSpd", "UpDownMaxSpeed", "MaxSpd", 6, 1, 127, 1, 127, 0},
        // The up-down reaches 0 although a typed 0 becomes 1: kept as the board tools have it.
        {P::Servo, "TextSrvMaxAccel", "UpDownMaxAccel", "MaxAcc", 7, 1, 127, 0, 127, 0},
        {P::Servo, "TextBounceDown", "UpDownBD", "BounceDown", 8, 0, 63, 0, 63, 64},
        {P::Servo, "TextBounceDownFactor", "UpDownBDF", "BounceDownFactor", 9, 0, 127, 0, 127, 0},
        // Likewise the up-down reaches -64 (stored 0) where typing stops at -63.
        {P::Servo, "TextBounceUp", "UpDownBU", "BounceUp", 10, -63, 0, -64, 0, 64},
        {P::Servo, "TextBounceUpFactor", "UpDownBUF", "BounceUpFactor", 11, 0, 127, 0, 127, 0},
        {P::Pwm, "TextPWMInitLevel", "UpDownIL", "Initial Level", 1, 0, 31, 0, 31, 0},
        {P::Pwm, "TextPWMAccel", "UpDownPWMAccel", "Acceleration", 3, 0, 31, 0, 31, 0},
        {P::Pwm, "TextPWMOffLevel", "UpDownPWMOffLevel", "Off - Level", 4, 0, 31, 0, 31, 0},
        {P::Pwm, "TextPWMOnLevel", "UpDownPWMOnLevel", "On-Level", 5, 0, 31, 0, 31, 0},
        {P::Input, "TextInputDelay(0)", "UpDownInputDelay(0)", "OFF-delay (debounce)", 3, 0, 31, 0, 31, 0},
        {P::Input, "TextInputDelay(1)", "UpDownInputDelay(1)", "ON-delay (debounce)", 4, 0, 31, 0, 31, 0},
    };
    return boxes;
}

// The pointer stays valid because the table is never changed after it is built.
const PinParameterBox* findPinParameterBox(const std::string& control) {
    for (const PinParameterBox& b : pinParameterBoxes())
        if (control == b.control) return &b;
    return nullptr;
}

namespace {
// Expects lo not to be above hi; both bounds are themselves allowed.
int limit(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

int limitTypedParameter(const PinParameterBox& box, int entry) {
    return limit(entry, box.typedMin, box.typedMax);
}

int limitUpDownParameter(const PinParameterBox& box, int value) {
    return limit(value, box.upDownMin, box.upDownMax);
}

uint8_t storedParameter(const PinParameterBox& box, int shown) {
    // Nothing is limited here, so shown plus offset must already lie in 0..255 or the cast wraps.
    // With offset 64, -64 is stored as 0 and 63 as 127.
    return static_cast<uint8_t>(shown + box.storedOffset);
}

// The result can lie outside the box's range when the byte came from elsewhere: 200 with offset 64
// shows as 136.
int shownParameter(const PinParameterBox& box, uint8_t stored) { return stored - box.storedOffset; }

ServoFlags decodeServoFlags(uint8_t element2) {
    ServoFlags f;
    // The remainder keeps bits 0..2, and the unused options 5..7 then become 0. As an example,
    // 0x5A gives range 2 with auto suspend and initialised set and suspended clear.
    f.range = element2 % 8;
    if (f.range > 4) f.range = 0;
    f.autoSuspend = (element2 & 0x10) != 0;
    f.suspended = (element2 & 0x20) != 0;
    f.initialised = (element2 & 0x40) != 0;
    return f;
}

uint8_t encodeServoFlags(int range, bool autoSuspend, bool suspended) {
    // Range 2 with auto suspend gives 2 + 8 + 16 = 26. The largest result is 60, so
    // servoFlagsForBoard leaves a byte written here unchanged.
    return static_cast<uint8_t>(limit(range, 0, 4) + 8 + (autoSuspend ? 16 : 0) + (suspended ? 32 : 0));
}

PwmFlags decodePwmFlags(uint8_t element2) {
    // The order follows the struct, drive mode first: a stored 2 is drive mode 0 and acceleration
    // mode 1.
    return {element2 & 1, (element2 >> 1) & 1};
}

uint8_t encodePwmFlags(int driveMode, int accelMode) {
    // Only the lowest bit of each argument counts, and bits 2..7 of the element are written as 0.
    return static_cast<uint8_t>(2 * (accelMode & 1) + (driveMode & 1));
}

bool hardwareConfigMismatch(const GeneralSettings& general, int pin) {
    const int group = pin / 8;
    // Pin 19 belongs to group 2. A group without an entry gives no warning instead of reading past
    // the array.
    if (group < 0 || group >= static_cast<int>(general.hardwareConfig.size())) return false;
    // Either of the two low bits is enough for the warning; the higher bits are ignored.
    return (general.hardwareConfig[static_cast<std::size_t>(group)] & 0x3) != 0;
}

const std::array<const char*, 12>& parameterNames(int type) {
    // Element 2 holds flags (range and suspend options, drive modes), which have no single name.
    static const std::array<const char*, 12> none = {"", "", "", "", "", "", "", "", "", "", "", ""};
    static const std::array<const char*, 12> servo = {
        "", "Initial Position", "", "Midpoint", "1/Mass", "Damping", "MaxSpd", "MaxAcc",
        "BounceDown", "BounceDownFactor", "BounceUp", "BounceUpFactor"};
    static const std::array<const char*, 12> pwm = {
        "", "Initial Level", "", "Acceleration", "Off - Level", "On-Level", "", "", "", "", "", ""};
    static const std::array<const char*, 12> input = {
        "", "", "", "OFF-delay (debounce)", "ON-delay (debounce)", "", "", "", "", "", "", ""};
    // An unknown type is treated like an unconfigured pin and gets the list of empty names, so the
    // result can be indexed from 0 to 11 for any type.
    switch (pageForType(type).value_or(PinConfigPage::Clear)) {
    case PinConfigPage::Servo: return servo;
    case PinConfigPage::Pwm: return pwm;
    case PinConfigPage::Input: return input;
    case PinConfigPage::Clear: break;
    }
    return none;
}

}  // namespace tarvex
