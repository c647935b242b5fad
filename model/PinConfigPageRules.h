#pragma once
// What the pin configuration pages show for the current pin and how each of
// their edits changes the pin's configuration. The pages only bind widgets to
// these functions; the types, defaults, box table and flag encodings they use
// are in PinConfiguration.h.

#include "ConfigurationStore.h"
#include "PinConfiguration.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// Live controls on the pages: SliderPWM 0..31, SliderServo -64..63.
inline constexpr int kPwmSliderMin = 0;
inline constexpr int kPwmSliderMax = 31;
inline constexpr int kServoSliderMin = -64;
inline constexpr int kServoSliderMax = 63;

struct ParameterBoxValue {
    const PinParameterBox* box = nullptr;
    int shown = 0;
};

// Everything "Show configuration page" writes into the widgets.
struct PinConfigView {
    int type = 0;                          // PinConfig element 0
    std::optional<PinConfigPage> page;     // nullopt: unknown type, the tab stays as it was
    std::string unknownMessage;            // "Unknown configuration: " + type when page is nullopt
    std::vector<ParameterBoxValue> boxes;  // the boxes of the page, in table order
    ServoFlags servoFlags;                 // servo page
    PwmFlags pwmFlags;                     // PWM page
    bool pwmInverted = false;              // CheckPWMInverted
    bool inputLowActive = false;           // CheckInputInvert
    bool hardwareWarning = false;          // LabelSrvHWCWarn / LabelInpHWCWarn; never on PWM or Clear
    // Live values from PinConfigActive1, kept inside the sliders' ranges.
    int servoPosition = 0;                 // TextPosition and SliderServo (servo page)
    int pwmLevel = 0;                      // SliderPWM and TextPWMLevel (PWM page)
};

PinConfigView showConfigurationPage(const ConfigurationStore& store, int pin);

// "Choose page": the tab the user selected. Applies the page's defaults unless
// the pin's type already belongs to it; returns true when it did.
bool chooseConfigurationPage(PinRecord& pin, PinConfigPage page);

// Commit (box): the typed text limited to the box's typed range (a
// non-numeric text counts as 0), stored in its element. Returns the value the
// box shows afterwards.
int commitParameterText(PinRecord& pin, const PinParameterBox& box, std::string_view text);

// Up-down step: stored without the typed limits, kept to the up-down's range.
// Returns the value stored (as shown).
int stepParameter(PinRecord& pin, const PinParameterBox& box, int value);

// Stores a shown value as it is (the sliders' "take the current value"
// actions, and the two initial-value boxes while typing).
void storeParameter(PinRecord& pin, const PinParameterBox& box, int shown);

// The two initial-value boxes ("Initial Position", "Initial Level") also store
// on every change of their text, but only while it lies inside the typed
// limits. Returns true when stored.
bool storesWhileTyping(const PinParameterBox& box);
bool parameterTextEdited(PinRecord& pin, const PinParameterBox& box, std::string_view text);

// Range option click or a click on "Auto Suspend" / "Suspended": element 2 is
// written with bit 3 set and bit 6 ("Servo Initialised") cleared.
void editServoFlags(PinRecord& pin, int range, bool autoSuspend, bool suspended);
// Drive mode or acceleration mode option click.
void editPwmModes(PinRecord& pin, int driveMode, int accelMode);
// "Inverted": type 2 + box. "Low Active": type 4 + box.
void editPwmInverted(PinRecord& pin, bool inverted);
void editInputLowActive(PinRecord& pin, bool lowActive);

// Clicking "Initial Level" or double-clicking its box: the initial level takes
// SliderPWM's value. Double-clicking "Initial Position": it takes SliderServo's.
// Return the value the box then shows.
int initialLevelFromSlider(PinRecord& pin, int sliderPwm);
int initialPositionFromSlider(PinRecord& pin, int sliderServo);

// The boxes "Commit all" commits for the selected tab, in its order. The step
// rows and the aspect box that follow belong to the device page.
const std::vector<const PinParameterBox*>& commitAllBoxes(PinConfigPage tab);

// Visibility of the tab control and its four buttons, from "Show Details" and
// the expert mode.
struct PinConfigVisibility {
    bool tabs = false;          // SSTabPCFG
    bool activeButtons = false; // CommandPCFGGetParam(0), CommandPCFGSetParam(0)
    bool permanentButtons = false;  // CommandPCFGGetParam(1), CommandPCFGSetParam(1)
    friend bool operator==(const PinConfigVisibility&, const PinConfigVisibility&) = default;
};
PinConfigVisibility pinConfigVisibility(bool showDetails, bool expertMode);

}  // namespace tarvex
