#include "WindowFixture.h"

#include "SimulatedBoardPort.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

using namespace tarvex;
using tarvex::test::WindowFixture;

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startUp_showsTheInitialState() {
        WindowFixture f("");
        QCOMPARE(f.w().windowTitle(), QString("Tarvex Config"));
        auto* tabs = f.get<QTabWidget>("SSTab_Main");
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QString("General"));
        QCOMPARE(tabs->tabText(1), QString("Tarvex Event Control"));
        QCOMPARE(tabs->tabText(2), QString("Tarvex Device Configuration"));
        QCOMPARE(tabs->tabText(3), QString("Test"));
        QVERIFY(f.get<QCheckBox>("CheckTarvexBD")->isChecked());
        QVERIFY(f.get<QCheckBox>("CheckKLnumber")->isChecked());
        QCOMPARE(int(f.board().store.numberingBase), 1);
        QCOMPARE(f.text("TextAddress"), QString("1"));
        QVERIFY(!f.get<QWidget>("FrameBitrate")->isVisible());
        QVERIFY(!f.get<QWidget>("txtXaddr")->isVisible());
        QVERIFY(!f.get<QWidget>("LabelAction")->isVisible());
        QVERIFY(!f.get<QWidget>("TextResponse")->isVisible());
        QCOMPARE(f.get<QLabel>("Release")->text(), QString("Release 3.20"));
        for (int p = 0; p < kPinCount; ++p)
            for (int e = 0; e < kEventInputs; ++e) {
                QCOMPARE(int(f.board().store.eventControl[p].eventOn[e]), -1);
                QCOMPARE(int(f.board().store.eventControl[p].eventOff[e]), -1);
            }
        // The list holds the simulated board and nothing is open.
        auto* ports = f.get<QComboBox>("ComboPort");
        QVERIFY(ports->findText(sim::kSimulatedBoardPortName) >= 0);
        QCOMPARE(ports->currentIndex(), -1);
        QVERIFY(!f.board().setup.portOpen());
    }

    void testPage_isClosedOutsideExpertMode() {
        WindowFixture f("");
        auto* tabs = f.get<QTabWidget>("SSTab_Main");
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Sorry, This tab is disabled"});
    }

    void expertMode_followsTheAnswer() {
        WindowFixture f("");
        auto* tabs = f.get<QTabWidget>("SSTab_Main");
        auto* release = f.get<QLabel>("Release");
        f.prompts.answers = {PromptAnswer::Yes};
        QTest::mousePress(release, Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.board().store.expertMode, 2000);
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Expert Mode?"});
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 3);
        // No: expert mode ends, the Test page already shown stays shown.
        f.prompts.clear();
        f.prompts.answers = {PromptAnswer::No};
        QTest::mousePress(release, Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.board().store.expertMode, 2000);
        QCOMPARE(tabs->currentIndex(), 3);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void release_rightClickWithCtrlOpensTheTrafficLog() {
        WindowFixture f("");
        QTest::mousePress(f.get<QLabel>("Release"), Qt::RightButton, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(f.w().findChild<QWidget*>("frmCorvanComm")->isVisible());
        QVERIFY(f.prompts.entries.empty());
    }

    void release_doubleClickTogglesTheReplyDisplay() {
        WindowFixture f("");
        auto* release = f.get<QLabel>("Release");
        QTest::mouseDClick(release, Qt::LeftButton);
        QVERIFY(f.get<QWidget>("TextResponse")->isVisible());
        QTest::mouseDClick(release, Qt::LeftButton);
        QVERIFY(!f.get<QWidget>("TextResponse")->isVisible());
    }

    void portOption_opensTheSimulatedBoard() {
        WindowFixture f;
        QVERIFY(f.board().setup.portOpen());
        QCOMPARE(f.get<QComboBox>("ComboPort")->currentText(), QString(sim::kSimulatedBoardPortName));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
