#pragma once
// The test classes of the simulator's test executable, run one after the other.

int runSimulatedBoardTests(int argc, char** argv);
int runBusInterfaceTests(int argc, char** argv);
int runFaultTests(int argc, char** argv);
int runSimArgumentsTests(int argc, char** argv);
int runEndToEndTests(int argc, char** argv);
int runWholeBoardTests(int argc, char** argv);
int runLayoutTests(int argc, char** argv);
