#pragma once
// "Read All" and "Write All": the general settings, every pin and the event
// control in one go, each part only while everything before it succeeded.

#include "BoardSession.h"
#include "Outcome.h"

namespace tarvex {

// Each counts one progress total across its parts: one item per general
// setting group ("General settings"), per pin ("Pin n"), per pin and event
// table ("Event-On, pin n", "Event-Off, pin n") and the enable map ("Event
// control").
inline constexpr int kReadAllItems = 7 + kPinCount + 2 * kPinCount + 1;
inline constexpr int kWriteAllItems = 5 + kPinCount + 2 * kPinCount + 1 + 1;

// Version, ID string, DCC, serial addressing, LEDs, hardware, serial port,
// every pin, the event actions and the enable map. Whatever happened, the
// address indexes are recomputed, the pages recorded for a redraw, and the
// busy label is hidden. Done only when everything was read.
Outcome readAll(BoardSession& s);

// ID string, DCC, LEDs, hardware, serial port, every pin, the event actions,
// the enable map and last the serial addressing; never the version, never an
// erase. Hides the busy label at its end, not before. Done only when
// everything was sent and acknowledged (Unacknowledged: sent, not all
// confirmed).
Outcome writeAll(BoardSession& s);

}  // namespace tarvex
