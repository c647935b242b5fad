#pragma once
// "Read All" and "Write All": the general settings, every pin and the event
// control in one go, each part only while everything before it succeeded.

#include "BoardSession.h"

#include <functional>

namespace tarvex {

// The general settings page redraws from the record after a whole-board
// operation changed it (the session's notifications cover the other pages).
struct GeneralNotifications {
    std::function<void()> generalSettingsChanged;
    std::function<void()> showVerificationReport;  // the report window, modal
};

// Version, ID string, DCC, serial addressing, LEDs, hardware, serial port,
// every pin, the event actions and the enable map. Whatever happened, the
// address indexes are recomputed and the pages redrawn, and the busy label is
// hidden. True only when everything was read.
bool readAll(BoardSession& s, const GeneralNotifications& notify = {});

// ID string, DCC, LEDs, hardware, serial port, every pin, the event actions,
// the enable map and last the serial addressing; never the version, never an
// erase. Hides the busy label. True only when everything was sent.
bool writeAll(BoardSession& s, const GeneralNotifications& notify = {});

}  // namespace tarvex
