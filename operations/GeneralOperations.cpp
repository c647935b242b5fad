#include "GeneralOperations.h"

#include "OperationScheduler.h"
#include "Verification.h"

namespace tarvex {

void runReadAll(BoardSession& s) { readAll(s); }

void runWriteAll(BoardSession& s) { writeAll(s); }

void runVerifyAllOperation(BoardSession& s, VerificationReport& report) {
    runVerifyAll(s, report);
    hideBusyLabel(s);
}

void runVerifyAllPinsOperation(BoardSession& s, VerificationReport& report) {
    runVerifyAllPins(s, report);
    hideBusyLabel(s);
}

void runEcVerifyOperation(BoardSession& s, VerificationReport& report) {
    runEcVerify(s, report);
    hideBusyLabel(s);
}

void registerGeneralOperations(OperationScheduler& scheduler, BoardSession& s, VerificationReport& report) {
    scheduler.setRoutine(OperationName::ReadAll, [&s] { runReadAll(s); });
    scheduler.setRoutine(OperationName::WriteAll, [&s] { runWriteAll(s); });
    scheduler.setRoutine(OperationName::VerifyAll, [&s, &report] { runVerifyAllOperation(s, report); });
    scheduler.setRoutine(OperationName::VerifyAllPins, [&s, &report] { runVerifyAllPinsOperation(s, report); });
    scheduler.setRoutine(OperationName::ECVerify, [&s, &report] { runEcVerifyOperation(s, report); });
}

}  // namespace tarvex
