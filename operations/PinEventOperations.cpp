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
bool onePin(BoardSession& s, Transaction transaction) {
    const int pin = currentPin(s);
    reportPinProgress(s, 0, 1, pin);
    const bool ok = transaction(s, pin);
    if (ok) reportDone(s, 1);
    return ok;
}
}  // namespace

void runReadPin(BoardSession& s) {
    onePin(s, readOnePin);
    refreshAfterPinRead(s);
}

void runWritePin(BoardSession& s) {
    onePin(s, writeOnePin);
    hideBusyLabel(s);
}

void runReadDevice(BoardSession& s) {
    readDevicePins(s, currentPin(s));
    refreshAfterPinRead(s);
}

void runWriteDevice(BoardSession& s) {
    writeDevicePins(s, currentPin(s));
    hideBusyLabel(s);
}

void runReadAllPins(BoardSession& s) {
    readEveryPin(s);
    refreshAfterPinRead(s);
}

void runWriteAllPins(BoardSession& s) {
    writeEveryPin(s);
    hideBusyLabel(s);
}

void runPAspReadPin(BoardSession& s) {
    if (onePin(s, readPinAspects)) refreshPinView(s);
    hideBusyLabel(s);
}

void runPAspWritePin(BoardSession& s) {
    onePin(s, writePinAspects);
    hideBusyLabel(s);
}

void runECReadAll(BoardSession& s) {
    readAllEvents(s);
    hideBusyLabel(s);
}

void runECWriteAll(BoardSession& s) {
    writeAllEvents(s);
    hideBusyLabel(s);
}

void registerPinEventOperations(OperationScheduler& scheduler, BoardSession& s) {
    scheduler.setRoutine(OperationName::ReadPin, [&s] { runReadPin(s); });
    scheduler.setRoutine(OperationName::WritePin, [&s] { runWritePin(s); });
    scheduler.setRoutine(OperationName::ReadDevice, [&s] { runReadDevice(s); });
    scheduler.setRoutine(OperationName::WriteDevice, [&s] { runWriteDevice(s); });
    scheduler.setRoutine(OperationName::ReadAllPins, [&s] { runReadAllPins(s); });
    scheduler.setRoutine(OperationName::WriteAllPins, [&s] { runWriteAllPins(s); });
    scheduler.setRoutine(OperationName::PAspReadPin, [&s] { runPAspReadPin(s); });
    scheduler.setRoutine(OperationName::PAspWritePin, [&s] { runPAspWritePin(s); });
    scheduler.setRoutine(OperationName::ECReadAll, [&s] { runECReadAll(s); });
    scheduler.setRoutine(OperationName::ECWriteAll, [&s] { runECWriteAll(s); });
}

}  // namespace tarvex
