// One executable for the link layer: each test class runs in turn.
#include <QCoreApplication>
#include <QtTest>

#include "LinkTests.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    for (auto* run : tarvex::test::linkTestSuites()) status |= run(argc, argv);
    return status;
}
