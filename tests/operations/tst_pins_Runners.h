#pragma once
// Each test class of the pin and event-control operations has its own file;
// one executable runs them all.

int runPinWireEncodingTests(int argc, char** argv);
int runEventControlModelTests(int argc, char** argv);
int runOperationSchedulerTests(int argc, char** argv);
int runPinTransactionTests(int argc, char** argv);
int runEventTransactionTests(int argc, char** argv);
int runPinsSimulatedTests(int argc, char** argv);
