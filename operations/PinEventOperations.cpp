#include "PinEventOperations.h"

#include "BoardExchange.h"
#include "EventControlTransactions.h"
#include "OperationScheduler.h"
#include "PinTransactions.h"

namespace tarvex {

namespace {
int currentPin(BoardSession& s) { return s.store().currentPin; }
}  // namespace

void runReadPin(BoardSession& s) {
    readOnePin(s, currentPin(s));
    refreshAfterPinRead(s);
}

void runWritePin(BoardSession& s) {
    writeOnePin(s, currentPin(s));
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
    if (readPinAspects(s, currentPin(s))) notifyIf(s.notify.showPin);
    hideBusyLabel(s);
}

void runPAspWritePin(BoardSession& s) {
    writePinAspects(s, currentPin(s));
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
