#pragma once
// Reading and writing the board-wide settings, one setting group at a time,
// over the GeneralSettings record that the general settings page binds to.
// A read overwrites only the items whose replies were valid and well-formed.
// A failed exchange ends a routine (Failed) without a message of its own
// (the link has shown one); a malformed reply shows the routine's message.
// A cancel requested through the session's Progress stops a routine before
// its next exchange (Cancelled); what it has read stays. A write whose
// acknowledgement was awaited but did not come ends Unacknowledged.

#include "BoardSession.h"
#include "Outcome.h"

namespace tarvex {

Outcome readVersion(BoardSession& s);
Outcome readIdString(BoardSession& s);
// Cuts the field to 12 characters first. A character that cannot travel in
// 7 bits is refused with a message and nothing is sent.
Outcome writeIdString(BoardSession& s);
Outcome readDccSettings(BoardSession& s);
Outcome writeDccSettings(BoardSession& s);
// Sets SuppressChangeEvents while the serial addressing fields are filled.
Outcome readAddressSettings(BoardSession& s);
Outcome writeAddressSettings(BoardSession& s);
Outcome readLedConfig(BoardSession& s);
Outcome writeLedConfig(BoardSession& s);
Outcome readHardwareConfig(BoardSession& s);
Outcome writeHardwareConfig(BoardSession& s);
Outcome readSerialSettings(BoardSession& s);
Outcome writeSerialSettings(BoardSession& s);
// Two questions, then the guarded erase request without waiting for a reply.
// Cancelled when the user kept the memory.
Outcome eraseConfiguration(BoardSession& s);

}  // namespace tarvex
