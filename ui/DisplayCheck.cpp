/*
 * Tells from three environment variables whether a window can open; one that is set and not empty
 * is enough.
 */
#include "DisplayCheck.h"

#include <cstdlib>

namespace tarvex::ui {

namespace {
// The null test comes first because getenv returns null for an unset variable.
bool isSet(const char* value) { return value != nullptr && *value != '\0'; }
}  // namespace

std::string missingDisplayMessage(const char* display, const char* waylandDisplay, const char* qpaPlatform) {
    if (isSet(display) || isSet(waylandDisplay) || isSet(qpaPlatform)) return {};
    return kNeedsDesktopSession;
}

std::string missingDisplayMessage() {
    return missingDisplayMessage(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
}

}  // namespace tarvex::ui
