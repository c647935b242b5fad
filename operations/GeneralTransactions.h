#pragma once
// Reading and writing the board-wide settings, one setting group at a time,
// over the GeneralSettings record that the general settings page binds to.
// A read overwrites only the items whose replies were valid and well-formed.
// A failed exchange ends a routine with false without a message of its own
// (the link has shown one); a malformed reply shows the routine's message.
// A cancel requested through the session's Progress stops a routine before
// its next exchange, with false; what it has read stays.

#include "BoardSession.h"

namespace tarvex {

bool readVersion(BoardSession& s);
bool readIdString(BoardSession& s);
// Cuts the field to 12 characters first. A character that cannot travel in
// 7 bits is refused with a message and nothing is sent.
bool writeIdString(BoardSession& s);
bool readDccSettings(BoardSession& s);
bool writeDccSettings(BoardSession& s);
// Sets SuppressChangeEvents while the serial addressing fields are filled.
bool readAddressSettings(BoardSession& s);
bool writeAddressSettings(BoardSession& s);
bool readLedConfig(BoardSession& s);
bool writeLedConfig(BoardSession& s);
bool readHardwareConfig(BoardSession& s);
bool writeHardwareConfig(BoardSession& s);
bool readSerialSettings(BoardSession& s);
bool writeSerialSettings(BoardSession& s);
// Two questions, then the guarded erase request without waiting for a reply.
void eraseConfiguration(BoardSession& s);

}  // namespace tarvex
