#pragma once
// The scheduled operations of the whole-board transactions and of the
// verification: what each operation name runs, up to hiding the busy label.
// After a verification the window shows the report (see
// showsVerificationReport).

#include "BoardSession.h"
#include "VerificationReport.h"
#include "WholeBoard.h"

namespace tarvex {

class OperationScheduler;

Outcome runReadAll(BoardSession& s);   // "ReadAll"
Outcome runWriteAll(BoardSession& s);  // "WriteAll"
// "VerifyAll", "VerifyAllPins", "ECVerify": the driver fills the report, then
// the busy label goes.
Outcome runVerifyAllOperation(BoardSession& s, VerificationReport& report);
Outcome runVerifyAllPinsOperation(BoardSession& s, VerificationReport& report);
Outcome runEcVerifyOperation(BoardSession& s, VerificationReport& report);

// Binds the five names above to their routines. The session and the report
// must outlive the scheduler's use of them.
void registerGeneralOperations(OperationScheduler& scheduler, BoardSession& s, VerificationReport& report);

}  // namespace tarvex
