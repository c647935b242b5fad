#pragma once
// The scheduled operations of the whole-board transactions and of the
// verification: what each operation name runs, up to hiding the busy label
// and showing the report.

#include "BoardSession.h"
#include "VerificationReport.h"
#include "WholeBoard.h"

namespace tarvex {

class OperationScheduler;

void runReadAll(BoardSession& s, const GeneralNotifications& notify);   // "ReadAll"
void runWriteAll(BoardSession& s, const GeneralNotifications& notify);  // "WriteAll"
// "VerifyAll", "VerifyAllPins", "ECVerify": the driver fills the report, then
// the busy label goes and the report window is shown.
void runVerifyAllOperation(BoardSession& s, VerificationReport& report, const GeneralNotifications& notify);
void runVerifyAllPinsOperation(BoardSession& s, VerificationReport& report, const GeneralNotifications& notify);
void runEcVerifyOperation(BoardSession& s, VerificationReport& report, const GeneralNotifications& notify);

// Binds the five names above to their routines. The session and the report
// must outlive the scheduler's use of them; the notifications are copied.
void registerGeneralOperations(OperationScheduler& scheduler, BoardSession& s, VerificationReport& report,
                               const GeneralNotifications& notify);

}  // namespace tarvex
