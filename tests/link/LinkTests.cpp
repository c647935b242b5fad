/*
 * Keeps the suite list in a function-local static, so it exists before the first static
 * registration uses it.
 */
#include "LinkTests.h"

namespace tarvex::test {

std::vector<SuiteRunner>& linkTestSuites() {
    static std::vector<SuiteRunner> suites;
    return suites;
}

}  // namespace tarvex::test
