// One executable for the simulator: each test class runs in turn.
#include "SimTests.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    for (auto run : {runSimulatedBoardTests, runBusInterfaceTests, runFaultTests, runSimArgumentsTests,
                     runEndToEndTests, runWholeBoardTests, runLayoutTests})
        status |= run(argc, argv);
    return status;
}
