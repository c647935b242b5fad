#pragma once
// Reading and writing the event actions of one pin or of all pins, and the
// initial enable map. Results as for the pin transactions.

#include "BoardSession.h"

namespace tarvex {

// "ECReadAll": Event-On of every pin, then Event-Off; a malformed reply ends
// that half with a message but not the operation. Then ShowPinEvents.
bool readAllEvents(BoardSession& s);
// "ECWriteAll": Event-On of every pin, then Event-Off; hides the busy label.
bool writeAllEvents(BoardSession& s);
// "Read" on the page: both tables of ECPin, then ShowPinEvents.
bool readPinEvents(BoardSession& s);
// "Write" on the page: both tables of ECPin.
bool writePinEvents(BoardSession& s);
// "Read Enable Map" / "Write Enable Map": the eight CheckInitEE boxes.
bool readEnableMap(BoardSession& s);
bool writeEnableMap(BoardSession& s);

}  // namespace tarvex
