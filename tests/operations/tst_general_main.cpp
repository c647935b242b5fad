/*
 * Runs the test classes one after another under a single QCoreApplication. The failure counts are
 * added up, so a failing class does not keep later ones from running, and any failure gives exit
 * code 1.
 */
#include "tst_general_Runners.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runGeneralEncodingTests(argc, argv);
    failures += runGeneralTransactionTests(argc, argv);
    failures += runVerifyCheckTests(argc, argv);
    failures += runLiveControlTests(argc, argv);
    failures += runFeedbackMonitorTests(argc, argv);
    failures += runGeneralEndToEndTests(argc, argv);
    failures += runNumberingBaseTests(argc, argv);
    failures += runStartPortTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
