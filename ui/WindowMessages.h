#pragma once
// The texts and names of the window itself; the pages' own texts come from
// the layers below.

namespace tarvex::ui::msg {

inline constexpr const char* kWindowCaption = "Tarvex Config";
inline constexpr const char* kRelease = "Release 3.20";
inline constexpr const char* kExpertModeQuestion = "Expert Mode?";
inline constexpr const char* kTabDisabled = "Sorry, This tab is disabled";
inline constexpr const char* kPellamFlexWarning =
    "Pellam Flexible Addressing is a complex concept !!\r\n"
    "It should only be activated by experienced users\r\n"
    "that understand the details very well !";
inline constexpr const char* kVerificationCaption = "TarvexConfig - Verification Report";
inline constexpr const char* kTrafficLogCaption = "Corvan Communication";
inline constexpr const char* kTransparentModeTip = "Switch KV-1 or Brenn in Transparant Mode for Tarvex Configuration";
inline constexpr const char* kSaveTip = "Shift+Save File to save compact";
inline constexpr const char* kLoadTip = "Read from file";
inline constexpr const char* kPortTip = "Choose a port, or type a device path and press Enter";

// The four pages of SSTab_Main, by index.
inline constexpr const char* kTabCaptions[] = {"General", "Tarvex Event Control", "Tarvex Device Configuration",
                                               "Test"};

}  // namespace tarvex::ui::msg
