/*
 * Turns a pin record into the values its configuration page shows, and turns edits on that page
 * back into bytes of the record. Showing picks the page from element 0, gathers that page's boxes
 * and then adds the flags and live value that belong to it. Parameter edits go the other way: the
 * value is limited by the rule for its kind of edit, then stored with the box's offset. The
 * functions keep no state of their own beyond fixed tables, so the caller's record holds the
 * result of each edit.
 */
#include "PinConfigPageRules.h"

#include "NumericValue.h"

#include <algorithm>

namespace tarvex {

namespace {

// The lookup result is dereferenced unchecked, so a control renamed in the table must be renamed
// in the calls here as well.
const PinParameterBox& box(const char* control) {
    // The table is fixed at compile time; every name used here is in it.
    return *findPinParameterBox(control);
}

}  // namespace

PinConfigView showConfigurationPage(const ConfigurationStore& store, int pin) {
    PinConfigView v;
    // A pin number out of range shows pin 0, and the hardware warning below is then worked out for
    // pin 0 too.
    if (pin < 0 || pin >= kPinCount) pin = 0;
    const PinRecord& r = store.pins[static_cast<std::size_t>(pin)];
    v.type = r.pinConfig[0];
    v.page = pageForType(v.type);
    // The early return leaves the boxes empty and the flags and live values at their defaults, so
    // a caller has to look at page before using them.
    if (!v.page) {
        v.unknownMessage = unknownConfigurationMessage(v.type);
        return v;
    }
    // Each entry points into the static box table, so the view may be kept without owning the
    // boxes.
    for (const PinParameterBox& b : pinParameterBoxes())
        if (b.page == *v.page)
            v.boxes.push_back({&b, shownParameter(b, r.pinConfig[static_cast<std::size_t>(b.element)])});
    switch (*v.page) {
    case PinConfigPage::Servo:
        v.servoFlags = decodeServoFlags(r.pinConfig[2]);
        // The live byte can hold more than the slider can show: 200 is 136 after the offset and is
        // shown as 63.
        v.servoPosition = std::clamp(shownServoPosition(r.pinConfigActive1), kServoSliderMin, kServoSliderMax);
        v.hardwareWarning = hardwareConfigMismatch(store.general, pin);
        break;
    case PinConfigPage::Pwm:
        v.pwmFlags = decodePwmFlags(r.pinConfig[2]);
        v.pwmInverted = v.type == kPinTypePwmInverted;
        v.pwmLevel = std::clamp(static_cast<int>(r.pinConfigActive1), kPwmSliderMin, kPwmSliderMax);
        break;
    case PinConfigPage::Input:
        v.inputLowActive = v.type == kPinTypeInputLowActive;
        v.hardwareWarning = hardwareConfigMismatch(store.general, pin);
        break;
    case PinConfigPage::Clear: break;
    }
    return v;
}

bool chooseConfigurationPage(PinRecord& pin, PinConfigPage page) { return choosePage(pin, page); }

void storeParameter(PinRecord& pin, const PinParameterBox& b, int shown) {
    pin.pinConfig[static_cast<std::size_t>(b.element)] = storedParameter(b, shown);
}

// Returns the limited value so that the box can be rewritten with it: "200" in a box limited to
// 127 stores and shows 127.
int commitParameterText(PinRecord& pin, const PinParameterBox& b, std::string_view text) {
    const int shown = limitTypedParameter(b, integerValue(text));
    storeParameter(pin, b, shown);
    return shown;
}

// Uses the up-down's own range, so a box typed from 1 upwards can still be stepped to 0 where its
// up-down allows that.
int stepParameter(PinRecord& pin, const PinParameterBox& b, int value) {
    const int shown = limitUpDownParameter(b, value);
    storeParameter(pin, b, shown);
    return shown;
}

bool storesWhileTyping(const PinParameterBox& b) {
    return b.element == 1 && (b.page == PinConfigPage::Servo || b.page == PinConfigPage::Pwm);
}

bool parameterTextEdited(PinRecord& pin, const PinParameterBox& b, std::string_view text) {
    if (!storesWhileTyping(b)) return false;
    const int value = integerValue(text);
    // A value outside the limits is left unstored rather than limited, so the element keeps its
    // last accepted value while the user is still typing. "99" in the initial position box changes
    // nothing here, while a commit would store 63.
    if (value < b.typedMin || value > b.typedMax) return false;
    storeParameter(pin, b, value);
    return true;
}

void editServoFlags(PinRecord& pin, int range, bool autoSuspend, bool suspended) {
    // The whole element is rewritten, so the caller passes all three settings even when only one
    // was clicked.
    pin.pinConfig[2] = encodeServoFlags(range, autoSuspend, suspended);
}

void editPwmModes(PinRecord& pin, int driveMode, int accelMode) {
    pin.pinConfig[2] = encodePwmFlags(driveMode, accelMode);
}

void editPwmInverted(PinRecord& pin, bool inverted) { pin.pinConfig[0] = pwmTypeForInverted(inverted); }

void editInputLowActive(PinRecord& pin, bool lowActive) { pin.pinConfig[0] = inputTypeForLowActive(lowActive); }

int initialLevelFromSlider(PinRecord& pin, int sliderPwm) {
    // Limited first, since storeParameter writes whatever it is given.
    const int v = std::clamp(sliderPwm, kPwmSliderMin, kPwmSliderMax);
    storeParameter(pin, box("TextPWMInitLevel"), v);
    return v;
}

int initialPositionFromSlider(PinRecord& pin, int sliderServo) {
    const int v = std::clamp(sliderServo, kServoSliderMin, kServoSliderMax);
    storeParameter(pin, box("TextSrvInitPos"), v);
    return v;
}

// The lists are built on first use and returned by reference. Their order is separate from the box
// table's order, so reordering the table does not change the order of commits.
const std::vector<const PinParameterBox*>& commitAllBoxes(PinConfigPage tab) {
    static const std::vector<const PinParameterBox*> none;
    static const std::vector<const PinParameterBox*> servo = {
        &box("TextMidpoint"),   &box("TextSrvMaxSpd"),      &box("TextSrvMaxAccel"),
        &box("TextSrvAntiMass"), &box("TextSrvFriction"),   &box("TextBounceUp"),
        &box("TextBounceDown"), &box("TextBounceUpFactor"), &box("TextBounceDownFactor")};
    static const std::vector<const PinParameterBox*> pwm = {&box("TextPWMAccel")};
    static const std::vector<const PinParameterBox*> input = {&box("TextInputDelay(0)"),
                                                              &box("TextInputDelay(1)")};
    switch (tab) {
    case PinConfigPage::Servo: return servo;
    case PinConfigPage::Pwm: return pwm;
    case PinConfigPage::Input: return input;
    case PinConfigPage::Clear: break;
    }
    return none;
}

PinConfigVisibility pinConfigVisibility(bool showDetails, bool expertMode) {
    // The values go by position into tabs, activeButtons and permanentButtons; the last needs both
    // settings.
    return {showDetails, showDetails, showDetails && expertMode};
}

}  // namespace tarvex
