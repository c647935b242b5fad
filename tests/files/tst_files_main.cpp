#include "tst_files_Runners.h"

int main(int argc, char** argv) {
    int failures = 0;
    failures += runItemReaderTests(argc, argv);
    failures += runConfigurationFileTests(argc, argv);


    return failures == 0 ? 0 : 1;
}
