/*
 * Binds the whole-board operation names to routines that the scheduler can run later; the read and
 * write routines pass straight through, while the three verifications also hide the busy label
 * once their driver has returned.
 */
#include "GeneralOperations.h"

#include "OperationScheduler.h"
#include "Verification.h"

namespace tarvex {

Outcome runReadAll(BoardSession& s) { return readAll(s); }

Outcome runWriteAll(BoardSession& s) { return writeAll(s); }

namespace {
// The caller's verification runs while the argument o is being evaluated, so the label goes only
// after the report is filled. The outcome passes through unchanged, whether the verification
// succeeded or not.
Outcome hidingTheLabel(BoardSession& s, Outcome o) {
    hideBusyLabel(s);
    return o;
}
}  // namespace

Outcome runVerifyAllOperation(BoardSession& s, VerificationReport& report) {
    return hidingTheLabel(s, runVerifyAll(s, report));
}

Outcome runVerifyAllPinsOperation(BoardSession& s, VerificationReport& report) {
    return hidingTheLabel(s, runVerifyAllPins(s, report));
}

Outcome runEcVerifyOperation(BoardSession& s, VerificationReport& report) {
    return hidingTheLabel(s, runEcVerify(s, report));
}

void registerGeneralOperations(OperationScheduler& scheduler, BoardSession& s, VerificationReport& report) {
    scheduler.setRoutine(OperationName::ReadAll, [&s] { return runReadAll(s); });
    scheduler.setRoutine(OperationName::WriteAll, [&s] { return runWriteAll(s); });
    scheduler.setRoutine(OperationName::VerifyAll, [&s, &report] { return runVerifyAllOperation(s, report); });
    scheduler.setRoutine(OperationName::VerifyAllPins, [&s, &report] { return runVerifyAllPinsOperation(s, report); });
    scheduler.setRoutine(OperationName::ECVerify, [&s, &report] { return runEcVerifyOperation(s, report); });
}

}  // namespace tarvex
