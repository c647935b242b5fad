/*
 * Runs the six test runners in turn, whatever the earlier ones return, and exits with 0 only if
 * their results add up to 0.
 */
#include "tst_pins_Runners.h"

int main(int argc, char** argv) {
    int failures = 0;
    failures += runPinWireEncodingTests(argc, argv);
    failures += runEventControlModelTests(argc, argv);
    failures += runOperationSchedulerTests(argc, argv);
    failures += runPinTransactionTests(argc, argv);
    failures += runEventTransactionTests(argc, argv);
    failures += runPinsSimulatedTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
