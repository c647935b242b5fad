#pragma once
// "Read All" and "Write All": the general settings, every pin and the event
// control in one go, each part only while everything before it succeeded.

#include "BoardSession.h"

namespace tarvex {

// Version, ID string, DCC, serial addressing, LEDs, hardware, serial port,
// every pin, the event actions and the enable map. Whatever happened, the
// address indexes are recomputed, the pages recorded for a redraw, and the
// busy label is hidden. True only when everything was read.
bool readAll(BoardSession& s);

// ID string, DCC, LEDs, hardware, serial port, every pin, the event actions,
// the enable map and last the serial addressing; never the version, never an
// erase. Hides the busy label. True only when everything was sent.
bool writeAll(BoardSession& s);

}  // namespace tarvex
