// Undo and redo in the window, the unsaved-changes question, the pin
// overview, and the port label when a board's line goes away and comes back.

#include "WindowFixture.h"

#include "ProgramRig.h"
#include "StepEncoding.h"
#include "windows/PinOverviewWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace tarvex;
using tarvex::test::WindowFixture;

namespace {
constexpr int kWait = 102;  // an instruction with a second parameter
}

class TestHistory : public QObject {
    Q_OBJECT

    static void undoKey(QWidget* w) { QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier); }
    static void redoKey(QWidget* w, bool y) {
        if (y)
            QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    static QString tip(WindowFixture& f, const char* name) { return f.get<QPushButton>(name)->toolTip(); }

private slots:
    // A step field committed with Enter: Ctrl+Z inside the field takes the
    // store and the display back, Ctrl+Shift+Z / Ctrl+Y forward again.
    void stepEdit_undoneAndRedoneFromTheKeyboard_data() {
        QTest::addColumn<bool>("ctrlY");
        QTest::newRow("Ctrl+Shift+Z") << false;
        QTest::newRow("Ctrl+Y") << true;
    }
    void stepEdit_undoneAndRedoneFromTheKeyboard() {
        QFETCH(bool, ctrlY);
        WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        ConfigurationStore& s = f.board().store;
        s.pins[0].aspectConfig = kAspectConfig4x9;
        s.pins[0].aspects[0].steps[0].opcode = kWait;
        f.w().applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails, Refresh::PinConfigPage});
        QTRY_VERIFY_WITH_TIMEOUT(f.w().history().canUndo(), 2000);
        QVERIFY(!f.get<QPushButton>("CommandRedo")->isEnabled());

        f.type("TextPAspPar2(0)", "20");
        QTRY_COMPARE_WITH_TIMEOUT(tip(f, "CommandUndo"), QString("Undo: Edit pin 1  (Ctrl+Z)"), 2000);
        QCOMPARE(int(s.pins[0].aspects[0].steps[0].par2), 20);
        QVERIFY(f.w().windowTitle().startsWith("* "));

        QLineEdit* field = f.get<QLineEdit>("TextPAspPar2(0)");
        undoKey(field);
        QCOMPARE(int(s.pins[0].aspects[0].steps[0].par2), 0);
        QCOMPARE(f.text("TextPAspPar2(0)"), QString("0"));
        QCOMPARE(tip(f, "CommandRedo"), QString("Redo: Edit pin 1  (Ctrl+Shift+Z, Ctrl+Y)"));
        redoKey(field, ctrlY);
        QCOMPARE(f.text("TextPAspPar2(0)"), QString("20"));
        QCOMPARE(int(s.pins[0].aspects[0].steps[0].par2), 20);
        // Back to where the window started: no longer modified.
        f.click("CommandUndo");
        f.click("CommandUndo");
        QCOMPARE(f.w().windowTitle(), QString("Tarvex Config"));
        QVERIFY(!f.get<QPushButton>("CommandUndo")->isEnabled());
    }

    // "I read the board over my edits" is one Ctrl+Z away, named after the button.
    void readAllOverEdits_isOneStep() {
        WindowFixture f("sim");
        f.type("TextGenDCCAddress", "123");
        QTRY_COMPARE_WITH_TIMEOUT(tip(f, "CommandUndo"), QString("Undo: Edit general settings  (Ctrl+Z)"), 2000);
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        const QString fromBoard = f.text("TextGenDCCAddress");
        QVERIFY(fromBoard != "123");
        QCOMPARE(tip(f, "CommandUndo"), QString("Undo: Read All  (Ctrl+Z)"));
        undoKey(&f.w());
        QCOMPARE(f.text("TextGenDCCAddress"), QString("123"));
        QCOMPARE(f.board().store.general.dccAddress, std::string("123"));
        redoKey(&f.w(), false);
        QCOMPARE(f.text("TextGenDCCAddress"), fromBoard);
    }

    // Typing a description is one step, not one per letter.
    void typing_isOneStep() {
        WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        QLineEdit* desc = f.get<QLineEdit>("TextPAspDesc");
        desc->setFocus();
        QTest::keyClicks(desc, "Yard");
        QTRY_COMPARE_WITH_TIMEOUT(f.board().store.pins[0].description, std::string("Yard"), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(f.w().history().canUndo(), 2000);
        undoKey(desc);
        QCOMPARE(f.board().store.pins[0].description, std::string());
        QCOMPARE(desc->text(), QString());
        QVERIFY(!f.w().history().canUndo());
    }

    // Closing with unsaved edits asks Save / Discard / Cancel.
    void close_withUnsavedEdits_asks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << false << false;
        QTest::newRow("discard") << int(PromptAnswer::Discard) << true << false;
        QTest::newRow("save") << int(PromptAnswer::Save) << true << true;
    }
    void close_withUnsavedEdits_asks() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("board.dat");
        WindowFixture f("");
        f.type("TextGenDCCAddress", "300");
        QTRY_VERIFY_WITH_TIMEOUT(f.w().windowTitle().startsWith("* "), 2000);
        f.prompts.answers = {PromptAnswer(answer)};
        f.prompts.paths = {path.toStdString()};
        QCOMPARE(f.w().close(), closed);
        QCOMPARE(f.prompts.entries.size(), std::size_t(1));
        QVERIFY(f.prompts.entries[0].question);
        QVERIFY(QString::fromStdString(f.prompts.entries[0].text).contains("not saved"));
        QCOMPARE(f.w().isVisible(), !closed);
        QCOMPARE(QFile::exists(path), saved);
    }

    void close_withoutEdits_asksNothing() {
        WindowFixture f("");
        QVERIFY(f.w().close());
        QVERIFY(f.prompts.entries.empty());
    }

    // The overview shows a description as it is typed, and a double-click
    // opens the pin on the Device Configuration page.
    void overview_followsTheStoreAndOpensAPin() {
        WindowFixture f("");
        f.click("CommandOverview");
        auto* overview = f.w().findChild<ui::PinOverviewWindow*>("frmPinOverview");
        QVERIFY(overview && overview->isVisible());
        QTableWidget* table = overview->table();
        QCOMPARE(table->rowCount(), 32);
        QCOMPARE(table->item(4, 0)->text(), QString("5"));
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        QLineEdit* desc = f.get<QLineEdit>("TextPAspDesc");
        desc->setFocus();
        QTest::keyClicks(desc, "Signal A");
        QTRY_COMPARE_WITH_TIMEOUT(table->item(0, 1)->text(), QString("Signal A"), 2000);

        f.w().tabs()->setCurrentIndex(ui::MainWindow::GeneralTab);
        const QRect cell = table->visualItemRect(table->item(6, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());  // a double-click's first press
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.w().tabs()->currentIndex(), int(ui::MainWindow::DeviceConfigTab));
        QCOMPARE(int(f.board().store.currentPin), 6);
        QCOMPARE(f.text("TextPAspOutput"), QString("7"));
        // An undo shows in the overview too.
        f.w().undo();
        QCOMPARE(table->item(0, 1)->text(), QString());
        if (const QByteArray shots = qgetenv("TARVEX_SCREENSHOTS"); !shots.isEmpty())
            overview->grab().save(QString::fromLocal8Bit(shots) + "/overview.png");
    }

    // The board label and Write Changes follow what the board is known to
    // hold; the overview says which pins differ from it.
    void boardLabel_unknownInSyncChangedAndBack() {
        WindowFixture f("sim");
        auto* label = f.get<QLabel>("LabelBoardState");
        auto* writeChanges = f.get<QPushButton>("CommandWriteChanges");
        QCOMPARE(label->text(), QString("Board: unknown"));
        QVERIFY(!writeChanges->isEnabled());
        QVERIFY(writeChanges->toolTip().startsWith("What the board holds is not known"));
        f.click("CommandOverview");
        QTableWidget* table = f.w().pinOverviewWindow()->table();
        QCOMPARE(table->item(0, 10)->text(), QString("unknown"));

        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        QCOMPARE(label->text(), QString("Board: in sync"));
        // Nothing to write: the button says so instead of doing nothing.
        QVERIFY(!writeChanges->isEnabled());
        QCOMPARE(writeChanges->toolTip(), QString("The board already holds every setting"));
        QCOMPARE(table->item(0, 10)->text(), QString("no"));

        f.type("TextGenDCCAddress", "123");
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Board: 1 change not written"), 2000);
        QVERIFY(writeChanges->isEnabled());
        f.board().store.pins[0].aspects[1].steps[0].par2 = 17;
        f.w().applyRefreshes({Refresh::AspectGrid});
        QTRY_COMPARE_WITH_TIMEOUT(table->item(0, 10)->text(), QString("yes"), 2000);
        QCOMPARE(table->item(3, 10)->text(), QString("no"));
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Board: 2 changes not written"), 2000);

        f.click("CommandWriteChanges");
        QVERIFY(f.waitIdle());
        QCOMPARE(label->text(), QString("Board: in sync"));
        QCOMPARE(table->item(0, 10)->text(), QString("no"));
        QVERIFY(f.prompts.entries.empty());
    }

    // Following the port list draws only the list: a value being typed in
    // the top strip stays as typed.
    void followingPorts_leavesTypingAlone() {
        WindowFixture f("sim");
        auto* timer = f.w().findChild<QTimer*>("TimerPorts");
        QVERIFY(timer);
        QLineEdit* address = f.get<QLineEdit>("TextAddress");
        address->setFocus();
        address->setText("5");
        timer->setInterval(5);
        QTest::qWait(100);  // some ticks of the real timer
        QCOMPARE(address->text(), QString("5"));
        QVERIFY(f.board().setup.portOpen());
    }

    // The board's line dies and comes back under the same link name: the
    // label says so once each way and the port is open again.
    void port_goneAndBack_saidInTheTopStrip() {
        QTemporaryDir dir;
        const QString link = dir.filePath("tty");
        auto sim = std::make_unique<test::SimBoardProcess>(TARVEX_SIM_PROGRAM, link, QStringList{});
        QVERIFY2(sim->ready, qPrintable(sim->readyLine));
        WindowFixture f(link.toStdString());
        QVERIFY(f.board().setup.portOpen());
        auto* label = f.get<QLabel>("LabelPortState");
        QCOMPARE(label->text(), QString());

        sim->kill();
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Port went away"), 5000);
        QCOMPARE(label->toolTip(), link);
        QCOMPARE(f.get<QComboBox>("ComboPort")->currentText(), QString());  // the list no longer shows it
        if (const QByteArray shots = qgetenv("TARVEX_SCREENSHOTS"); !shots.isEmpty())
            f.w().grab().save(QString::fromLocal8Bit(shots) + "/port-gone.png");
        sim.reset();
        QVERIFY(f.waitIdle());
        QVERIFY(!f.board().setup.portOpen());

        sim = std::make_unique<test::SimBoardProcess>(TARVEX_SIM_PROGRAM, link, QStringList{});
        QVERIFY2(sim->ready, qPrintable(sim->readyLine));
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Port opened again"), 5000);
        QVERIFY(f.waitIdle());
        QVERIFY(f.board().setup.portOpen());
        QVERIFY(f.prompts.entries.empty());  // quietly, and nothing resumed
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle(20000));
        QVERIFY(f.prompts.entries.empty());
    }
};

QTEST_MAIN(TestHistory)
#include "tst_History.moc"
