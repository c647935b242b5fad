#pragma once
// The scheduled operations of the pin and event-control transactions: what
// each operation name runs, up to hiding the busy label at its end.

#include "BoardSession.h"
#include "Outcome.h"

namespace tarvex {

class OperationScheduler;

Outcome runReadPin(BoardSession& s);       // "ReadPin"
Outcome runWritePin(BoardSession& s);      // "WritePin"
Outcome runReadDevice(BoardSession& s);    // "ReadDevice"
Outcome runWriteDevice(BoardSession& s);   // "WriteDevice"
Outcome runReadAllPins(BoardSession& s);   // "ReadAllPins"
Outcome runWriteAllPins(BoardSession& s);  // "WriteAllPins"
Outcome runPAspReadPin(BoardSession& s);   // "PAspReadPin"
Outcome runPAspWritePin(BoardSession& s);  // "PAspWritePin"
Outcome runECReadAll(BoardSession& s);     // "ECReadAll"
Outcome runECWriteAll(BoardSession& s);    // "ECWriteAll"

// Binds the ten names above to their routines on this session.
void registerPinEventOperations(OperationScheduler& scheduler, BoardSession& s);

}  // namespace tarvex
