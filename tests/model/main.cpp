/*
 * Runs the model layer's test classes one after another with the same command line and adds up
 * their results, so a failure in one does not keep the next from running.
 */
#include "TestRunners.h"

int main(int argc, char** argv) {
    int failures = 0;
    failures += runConfigurationStoreTests(argc, argv);
    failures += runInstructionTableTests(argc, argv);
    failures += runStepEncodingTests(argc, argv);
    failures += runPinConfigurationTests(argc, argv);
    failures += runAddressAllocationTests(argc, argv);
    failures += runNumericValueTests(argc, argv);
    failures += runListenerTests(argc, argv);
    failures += runAspectEditorTests(argc, argv);
    failures += runStepRowRulesTests(argc, argv);
    failures += runCalculatorToolsTests(argc, argv);
    failures += runGeneralPageRulesTests(argc, argv);
    failures += runGeneralPageFieldsTests(argc, argv);
    failures += runExpertModeTests(argc, argv);
    failures += runEditHistoryTests(argc, argv);
    failures += runPinOverviewTests(argc, argv);
    // Reduced to 0 or 1 because a POSIX exit status keeps only eight bits: 256 failures would
    // otherwise look like success.
    return failures == 0 ? 0 : 1;
}
