/*
 * Both suites run even when the first one fails; any failure gives exit code 1.
 */
#include "tst_pincfg_Runners.h"

int main(int argc, char** argv) {
    int failures = 0;
    failures += runPinConfigPageRulesTests(argc, argv);
    failures += runPinClipboardTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
