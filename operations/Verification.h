#pragma once
// Reads the board's memory back and compares it with the tool's copy,
// changing neither side. Each check writes its findings as lines into the
// report and returns false after a mismatch or a failure that ended it; a
// failed exchange or a malformed reply ends a check, a mismatch does not.
//
// Expected values: the general settings record, the store's pins and event
// tables, and the enable map of the session's event-control page. A cancel
// requested through the session's Progress stops before the next exchange;
// the driver then adds the line "Verification cancelled" and never "Verify OK".

#include "BoardSession.h"
#include "Outcome.h"
#include "VerificationReport.h"

namespace tarvex {

class ProgressCounter;

// Progress totals: one item per general row, per pin and event table of
// event control (plus the enable map), per pin.
inline constexpr int kGeneralVerifyItems = 11;
inline constexpr int kEventVerifyItems = 65;
inline constexpr int kPinVerifyItems = 32;

bool verifyGeneralSettings(BoardSession& s, VerificationReport& report, ProgressCounter& progress);
bool verifyEventControl(BoardSession& s, VerificationReport& report, ProgressCounter& progress);
bool verifyPins(BoardSession& s, VerificationReport& report, ProgressCounter& progress);

// The three drivers: each clears the report first. Done when every check it
// ran passed, Failed after a difference or a failure, Cancelled when the user
// cancelled.
// "VerifyAll": general settings, then event control, then pins, each only
// after the one before passed; ends with "Verify OK" or "Verification
// Stopped", without a line break.
Outcome runVerifyAll(BoardSession& s, VerificationReport& report);
// "VerifyAllPins": "Verify OK" without a line break, or nothing more.
Outcome runVerifyAllPins(BoardSession& s, VerificationReport& report);
// "ECVerify": the line "Verify OK" (with its line break), or nothing more.
Outcome runEcVerify(BoardSession& s, VerificationReport& report);

}  // namespace tarvex
