#pragma once
// Reading and writing the event actions of one pin or of all pins, and the
// initial enable map. Results as for the pin transactions.

#include "BoardSession.h"
#include "Outcome.h"

namespace tarvex {

class ProgressCounter;

// "ECReadAll": Event-On of every pin, then Event-Off; a malformed reply ends
// that half with a message but not the operation. Then ShowPinEvents.
Outcome readAllEvents(BoardSession& s);
// "ECWriteAll": Event-On of every pin, then Event-Off.
Outcome writeAllEvents(BoardSession& s);
// Both as parts of a longer operation: one item per pin and table, named
// "Event-On, pin n" and "Event-Off, pin n".
inline constexpr int kEventTableItems = 2 * kPinCount;
Outcome readAllEvents(BoardSession& s, ProgressCounter& progress);
Outcome writeAllEvents(BoardSession& s, ProgressCounter& progress);
// "Read" on the page: both tables of ECPin, then ShowPinEvents.
Outcome readPinEvents(BoardSession& s);
// "Write" on the page: both tables of ECPin.
Outcome writePinEvents(BoardSession& s);
// "Read Enable Map" / "Write Enable Map": the eight CheckInitEE boxes.
Outcome readEnableMap(BoardSession& s);
Outcome writeEnableMap(BoardSession& s);

}  // namespace tarvex
