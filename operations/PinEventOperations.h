#pragma once
// The scheduled operations of the pin and event-control transactions: what
// each operation name runs, up to hiding the busy label at its end.

#include "BoardSession.h"

namespace tarvex {

class OperationScheduler;

void runReadPin(BoardSession& s);       // "ReadPin"
void runWritePin(BoardSession& s);      // "WritePin"
void runReadDevice(BoardSession& s);    // "ReadDevice"
void runWriteDevice(BoardSession& s);   // "WriteDevice"
void runReadAllPins(BoardSession& s);   // "ReadAllPins"
void runWriteAllPins(BoardSession& s);  // "WriteAllPins"
void runPAspReadPin(BoardSession& s);   // "PAspReadPin"
void runPAspWritePin(BoardSession& s);  // "PAspWritePin"
void runECReadAll(BoardSession& s);     // "ECReadAll"
void runECWriteAll(BoardSession& s);    // "ECWriteAll"

// Binds the ten names above to their routines on this session.
void registerPinEventOperations(OperationScheduler& scheduler, BoardSession& s);

}  // namespace tarvex
