/*
 * Checks the rule that decides whether a page may be opened: the test page needs expert mode, the
 * others tried here open without it.
 */
#include "ExpertMode.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

class TestExpertMode : public QObject {
    Q_OBJECT
private slots:
    void pageMayOpen_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<bool>("opens");
        QTest::newRow("general") << 0 << false << true;
        QTest::newRow("device configuration") << 2 << false << true;
        // The same page is tried with both settings, so the pair fails if the flag is ignored or
        // if the page is locked for good.
        QTest::newRow("test page closed") << kTestPageIndex << false << false;
        QTest::newRow("test page in expert mode") << kTestPageIndex << true << true;
    }
    void pageMayOpen() {
        QFETCH(int, page);
        QFETCH(bool, expert);
        QTEST(tarvex::pageMayOpen(page, expert), "opens");
    }
};

int runExpertModeTests(int argc, char** argv) {
    TestExpertMode t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ExpertMode.moc"
