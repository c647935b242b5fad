#pragma once
// Each test source registers one QtTest class here; main runs them all.

#include <QtTest>

#include <vector>

namespace tarvex::test {

using SuiteRunner = int (*)(int argc, char** argv);
std::vector<SuiteRunner>& linkTestSuites();

struct RegisterSuite {
    explicit RegisterSuite(SuiteRunner r) { linkTestSuites().push_back(r); }
};

template <class T>
int runSuite(int argc, char** argv) {
    T t;
    return QTest::qExec(&t, argc, argv);
}

}  // namespace tarvex::test

#define TARVEX_LINK_SUITE(Class) \
    static tarvex::test::RegisterSuite registerSuite_##Class(&tarvex::test::runSuite<Class>)
