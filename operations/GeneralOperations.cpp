#include "GeneralOperations.h"

#include "OperationScheduler.h"
#include "Verification.h"

namespace tarvex {

void runReadAll(BoardSession& s, const GeneralNotifications& notify) { readAll(s, notify); }

void runWriteAll(BoardSession& s, const GeneralNotifications& notify) { writeAll(s, notify); }

namespace {
void showReport(BoardSession& s, const GeneralNotifications& notify) {
    hideBusyLabel(s);
    notifyIf(notify.showVerificationReport);
}
}  // namespace

void runVerifyAllOperation(BoardSession& s, VerificationReport& report, const GeneralNotifications& notify) {
    runVerifyAll(s, report);
    showReport(s, notify);
}

void runVerifyAllPinsOperation(BoardSession& s, VerificationReport& report, const GeneralNotifications& notify) {
    runVerifyAllPins(s, report);
    showReport(s, notify);
}

void runEcVerifyOperation(BoardSession& s, VerificationReport& report, const GeneralNotifications& notify) {
    runEcVerify(s, report);
    showReport(s, notify);
}

void registerGeneralOperations(OperationScheduler& scheduler, BoardSession& s, VerificationReport& report,
                               const GeneralNotifications& notify) {
    scheduler.setRoutine(OperationName::ReadAll, [&s, notify] { runReadAll(s, notify); });
    scheduler.setRoutine(OperationName::WriteAll, [&s, notify] { runWriteAll(s, notify); });
    scheduler.setRoutine(OperationName::VerifyAll,
                         [&s, &report, notify] { runVerifyAllOperation(s, report, notify); });
    scheduler.setRoutine(OperationName::VerifyAllPins,
                         [&s, &report, notify] { runVerifyAllPinsOperation(s, report, notify); });
    scheduler.setRoutine(OperationName::ECVerify, [&s, &report, notify] { runEcVerifyOperation(s, report, notify); });
}

}  // namespace tarvex
