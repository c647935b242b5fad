#pragma once
// Whether the window can start here. Without a display Qt's platform plugin
// aborts with a long message and exit 134; the user is better served by one
// line that names the command-line tool.

#include <string>

namespace tarvex::ui {

inline constexpr const char* kNeedsDesktopSession =
    "tarvexconfig: needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set); "
    "tarvexctl works without one (see 'tarvexctl --help').";

// Empty when a window can be shown: a display or a Wayland socket is named,
// or a platform is chosen on purpose (QT_QPA_PLATFORM=offscreen, vnc, ...).
// An empty variable counts as unset. Null pointers stand for unset variables.
std::string missingDisplayMessage(const char* display, const char* waylandDisplay, const char* qpaPlatform);

// The same for this process's environment.
std::string missingDisplayMessage();

}  // namespace tarvex::ui
