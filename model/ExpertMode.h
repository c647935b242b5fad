#pragma once
// What expert mode opens in the main window: the buttons that show only in
// expert mode and the page that can be entered only then. The pages own the
// buttons; the window applies these rules to them.

#include <array>

namespace tarvex {

// Hidden at start-up, shown exactly while expert mode is on.
inline constexpr std::array<const char*, 4> kExpertOnlyButtons = {"CommandVerifyAllPins", "CommandReadPin",
                                                                  "CommandWritePin", "CommandECVerify"};

// The main window's pages by index; only the last is closed outside expert mode.
inline constexpr int kTestPageIndex = 3;

// Whether the page at index may be selected; otherwise the previous page
// is selected again and the user is told.
bool pageMayOpen(int index, bool expertMode);

}  // namespace tarvex
