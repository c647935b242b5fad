/*
 * Runs the file layer's test runners in turn, carrying on after a failure.
 */
#include "tst_files_Runners.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The standard-file tests ask for the executable's folder.
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runItemReaderTests(argc, argv);
    failures += runConfigurationFileTests(argc, argv);
    failures += runDeviceDefinitionsTests(argc, argv);
    failures += runStandardDevicesTests(argc, argv);
    failures += runFileAccessTests(argc, argv);
    failures += runLayoutIndexTests(argc, argv);
    // Reduced to 0 or 1, because on POSIX systems an exit status of 256 would read as 0.
    return failures == 0 ? 0 : 1;
}
