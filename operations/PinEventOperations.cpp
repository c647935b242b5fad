/*
 * Wraps the pin and event-control transactions as routines for the scheduler. Each one ends with
 * the busy label hidden, whatever the outcome: the three full reads leave that to
 * refreshAfterPinRead, the others use hidingTheLabel. The target is the store's current pin at the
 * moment the routine runs, not at the click.
 */
#include "PinEventOperations.h"

#include "BoardExchange.h"
#include "EventControlTransactions.h"
#include "OperationScheduler.h"
#include "PinTransactions.h"

namespace tarvex {

namespace {
int currentPin(BoardSession& s) { return s.store().currentPin; }

// A one-pin operation counts as one item: the progress display names the pin
// while it runs and shows it done only when it succeeded.
template <typename Transaction>
Outcome onePin(BoardSession& s, Transaction transaction) {
    // Taken once, so the progress display and the transaction use the same pin.
    const int pin = currentPin(s);
    reportPinProgress(s, 0, 1, pin);
    const Outcome o = transaction(s, pin);
    if (carriesOn(o)) reportDone(s, 1);
    return o;
}

// The outcome is an argument, so the transaction has finished before this body hides the label.
Outcome hidingTheLabel(BoardSession& s, Outcome o) {
    hideBusyLabel(s);
    return o;
}
}  // namespace

Outcome runReadPin(BoardSession& s) {
    const Outcome o = onePin(s, readOnePin);
    // Called after a failed read as well, since it also hides the busy label.
    refreshAfterPinRead(s);
    return o;
}

Outcome runWritePin(BoardSession& s) { return hidingTheLabel(s, onePin(s, writeOnePin)); }

Outcome runReadDevice(BoardSession& s) {
    // Not wrapped in onePin, because readDevicePins reports its own progress over all pins.
    const Outcome o = readDevicePins(s, currentPin(s));
    refreshAfterPinRead(s);
    return o;
}

Outcome runWriteDevice(BoardSession& s) { return hidingTheLabel(s, writeDevicePins(s, currentPin(s))); }

Outcome runReadAllPins(BoardSession& s) {
    const Outcome o = readEveryPin(s);
    refreshAfterPinRead(s);
    return o;
}

Outcome runWriteAllPins(BoardSession& s) { return hidingTheLabel(s, writeEveryPin(s)); }

Outcome runPAspReadPin(BoardSession& s) {
    const Outcome o = onePin(s, readPinAspects);
    // The pin view is redrawn only after success, so hiding the label is a separate step here.
    if (succeeded(o)) refreshPinView(s);
    return hidingTheLabel(s, o);
}

Outcome runPAspWritePin(BoardSession& s) { return hidingTheLabel(s, onePin(s, writePinAspects)); }

Outcome runECReadAll(BoardSession& s) { return hidingTheLabel(s, readAllEvents(s)); }

Outcome runECWriteAll(BoardSession& s) { return hidingTheLabel(s, writeAllEvents(s)); }

// The lambdas hold the session by reference, so it must outlive every use of these routines by the
// scheduler. Names not bound here need their routine from elsewhere.
void registerPinEventOperations(OperationScheduler& scheduler, BoardSession& s) {
    scheduler.setRoutine(OperationName::ReadPin, [&s] { return runReadPin(s); });
    scheduler.setRoutine(OperationName::WritePin, [&s] { return runWritePin(s); });
    scheduler.setRoutine(OperationName::ReadDevice, [&s] { return runReadDevice(s); });
    scheduler.setRoutine(OperationName::WriteDevice, [&s] { return runWriteDevice(s); });
    scheduler.setRoutine(OperationName::ReadAllPins, [&s] { return runReadAllPins(s); });
    scheduler.setRoutine(OperationName::WriteAllPins, [&s] { return runWriteAllPins(s); });
    scheduler.setRoutine(OperationName::PAspReadPin, [&s] { return runPAspReadPin(s); });
    scheduler.setRoutine(OperationName::PAspWritePin, [&s] { return runPAspWritePin(s); });
    scheduler.setRoutine(OperationName::ECReadAll, [&s] { return runECReadAll(s); });
    scheduler.setRoutine(OperationName::ECWriteAll, [&s] { return runECWriteAll(s); });
}

}  // namespace tarvex
