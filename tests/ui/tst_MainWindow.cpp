#include "MainWindow.h"

#include <QtTest>

using namespace tarvex;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void window_showsCaptionAndClosesCleanly() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Tarvex Config"));
        QCOMPARE(int(w.store().numberingBase), 1);
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
