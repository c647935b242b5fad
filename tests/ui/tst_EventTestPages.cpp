// The Event Control and Test pages on the simulated board: what a click
// sends, what a typed value turns into, and the feedback monitor's list.
#include "EventPagesRig.h"
#include "NumberField.h"
#include "PinEventMessages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

using namespace tarvex;
using namespace tarvex::test;

// QTest keeps test columns as QVariant, so the Payloads column of the matrix button test needs
// this registration. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tarvex::test::Payloads)

namespace {

// Selecting first makes the keystrokes replace the old text, so "4" typed over "-1" gives "4".
// Keys pass through the field's own input checks, which setText would skip, and Return commits the
// value.
void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

QColor base(QLineEdit* edit) { return edit->palette().color(QPalette::Base); }
// The shade a box takes while its value is -1, no action. Any other value, 0 included, must show a
// different base colour.
const QColor kGrey(224, 224, 224);

// Dropping empty parts makes an empty view give an empty list, and a trailing line break cannot
// pose as the last line.
QStringList monitorLines(QPlainTextEdit* text) { return text->toPlainText().split('\n', Qt::SkipEmptyParts); }

}  // namespace

// QtTest runs the private slots as tests, so the helpers stay above that section. Every test body
// builds its own PagesRig and no state passes between tests. The usual order is to prepare the
// page, clear the log, click, wait until the board is idle and only then read what was sent.
class TestEventTestPages : public QObject {
    Q_OBJECT

    QLineEdit* edit(PagesRig& rig, const QString& name) { return rig.find<QLineEdit>(rig.events(), name); }
    // A missing button fails the test, but QVERIFY returns from this helper only, so the caller
    // carries on with its next line.
    void click(PagesRig& rig, QWidget* page, const QString& name) {
        auto* b = rig.find<QAbstractButton>(page, name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    // ---- Event Control page

    void write_sendsOneEventBytePerInput() {
        PagesRig rig;
        // The page counts pins from 1 here, while the messages, the store and the board's memory
        // count from 0. The typed 4 therefore comes back as 3 in each check below.
        type(edit(rig, "TextECpin"), "4");  // numbering from 1: pin 3
        const QStringList actions{"2", "-1", "11", "0"};
        for (int e = 0; e < 4; ++e) type(edit(rig, QString("TextECon(%1)").arg(e)), actions[e]);
        rig.clearLog();
        click(rig, rig.events(), "CommandECWriteSingle");
        rig.waitIdle();
        const Payloads sent = rig.requests();
        // The size is compared first because a failed QCOMPARE leaves the test, which keeps the
        // two index accesses below in range.
        QCOMPARE(sent.size(), std::size_t(2));
        // The high half of each event byte is the input and the low half its action, with -1 sent
        // as F. Input 0 with action 2 gives 0x02, input 1 with -1 gives 0x1F, input 2 with 11
        // gives 0x2B and input 3 with 0 gives 0x30. The "on" table goes first under 100. The "off"
        // table follows under 101, all F as nothing was typed there.
        QCOMPARE(sent[0], (std::vector<int>{100, 3, 0x02, 0x1F, 0x2B, 0x30}));
        QCOMPARE(sent[1], (std::vector<int>{101, 3, 0x0F, 0x1F, 0x2F, 0x3F}));
        QCOMPARE(rig.line().board().memory().pins[3].eventOn, (std::array<uint8_t, 4>{0x02, 0x1F, 0x2B, 0x30}));
    }

    void actionBox_limitsTheTypedValueAndShadesNoAction_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        // Actions run from -1 to 11, and a value outside is pulled to the nearer end instead of
        // being refused. The row with 0 guards the border: it is a real action and must not be
        // shaded like -1.
        QTest::newRow("15 becomes 11") << "15" << "11" << 11;
        QTest::newRow("-5 becomes -1, grey") << "-5" << "-1" << -1;
        QTest::newRow("0 is an action") << "0" << "0" << 0;
    }
    void actionBox_limitsTheTypedValueAndShadesNoAction() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        PagesRig rig;
        QLineEdit* box = edit(rig, "TextECoff(2)");
        QCOMPARE(box->text(), QString("-1"));
        QCOMPARE(base(box), kGrey);  // every box starts with no action
        type(box, typed);
        QCOMPARE(box->text(), shown);
        // Compares two yes-or-no answers, so the row fails both when -1 is not grey and when a
        // real action is.
        QCOMPARE(base(box) == kGrey, stored == -1);
        // No pin was typed, so the page is still on its starting pin, index 0 in the store.
        QCOMPARE(int(rig.board().store.eventControl[0].eventOff[2]), stored);
    }

    void actionSpinner_stepsWithinRangeAndStores() {
        PagesRig rig;
        QLineEdit* box = edit(rig, "TextECon(1)");
        auto* spinner = rig.events()->findChild<ui::UpDown*>("UpDownECon(1)");
        QVERIFY(spinner);
        // A step below the lower end must leave -1 as it is and not wrap round to 11.
        QTest::mouseClick(spinner->downButton(), Qt::LeftButton);  // already at -1
        QCOMPARE(box->text(), QString("-1"));
        QTest::mouseClick(spinner->upButton(), Qt::LeftButton);
        QCOMPARE(box->text(), QString("0"));
        // The step from -1 to 0 has to lift the grey as well, just as a typed value does.
        QVERIFY(base(box) != kGrey);
        QCOMPARE(int(rig.board().store.eventControl[0].eventOn[1]), 0);
    }

    void pinField_limitsToTheBoardAndShowsThatPin_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pin");
        // The pin field shows the pin index plus one. Typed 0 is raised to 1, which is pin 0, and
        // typed 40 is lowered to 32, which is pin 31.
        QTest::newRow("0 shows 1") << "0" << "1" << 0;
        QTest::newRow("40 shows 32") << "40" << "32" << 31;
        QTest::newRow("12") << "12" << "12" << 11;
    }
    void pinField_limitsToTheBoardAndShowsThatPin() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, pin);
        PagesRig rig;
        // The 7 goes into the store behind the page's back and only for the expected pin, so the
        // box can show it only if the page refills its boxes from that pin. In the first row the
        // page is on pin 0 already, so the refill has to happen even though the pin stays the
        // same.
        rig.board().store.eventControl[std::size_t(pin)].eventOn[0] = 7;
        type(edit(rig, "TextECpin"), typed);
        QCOMPARE(edit(rig, "TextECpin")->text(), shown);
        QCOMPARE(rig.board().events.ecPin(), pin);
        QCOMPARE(edit(rig, "TextECon(0)")->text(), QString("7"));
        QVERIFY(base(edit(rig, "TextECon(0)")) != kGrey);
    }

    void copyToAll_setsEveryPinAndSendsNothing() {
        PagesRig rig;
        type(edit(rig, "TextECon(0)"), "5");
        rig.clearLog();
        click(rig, rig.events(), "CommandECcopy");
        // Checked before waiting for the board: the copy is done in the store by the time the
        // click returns.
        for (int p = 0; p < kPinCount; ++p) QCOMPARE(int(rig.board().store.eventControl[std::size_t(p)].eventOn[0]), 5);
        // The wait comes before the log check so that a message sent late by a board job would
        // still be caught.
        rig.waitIdle();
        QVERIFY(rig.line().log().records().empty());
    }

    void readAllEvents_malformedReplies_eachMessageOnce() {
        PagesRig rig;
        // The simulated board now treats the two read commands as unknown, so reading either table
        // fails. The expected list holds one message per table, "on" before "off", however many
        // pins the read covers.
        rig.run([&](BoardContext&) { rig.line().board().setUnknownCommands({116, 117}); });
        click(rig, rig.events(), "CommandECRead");
        rig.waitIdle();
        QCOMPARE(rig.prompts().texts(),
                 (std::vector<std::string>{msg::kReadEventOnNotSupported, msg::kReadEventOffNotSupported}));
        // The busy display must go away after a failed read too.
        QVERIFY(!rig.board().busy.visible());
    }

    void read_showsWhatTheBoardHolds() {
        PagesRig rig;
        rig.run([&](BoardContext&) {
            // The board holds the same bytes that a write sends: 0x03 is input 0 with action 3,
            // and in the "off" table 0x2B is input 2 with action 11. A low half of F is read back
            // as -1, which is why input 1 ends up grey.
            rig.line().board().memory().pins[0].eventOn = {0x03, 0x1F, 0x2F, 0x3F};
            rig.line().board().memory().pins[0].eventOff = {0x0F, 0x1F, 0x2B, 0x3F};
        });
        click(rig, rig.events(), "CommandECReadSingle");
        rig.waitIdle();
        QCOMPARE(edit(rig, "TextECon(0)")->text(), QString("3"));
        QCOMPARE(edit(rig, "TextECoff(2)")->text(), QString("11"));
        QVERIFY(base(edit(rig, "TextECon(0)")) != kGrey);
        QCOMPARE(base(edit(rig, "TextECon(1)")), kGrey);
    }

    void enableMap_writeSendsTheTickedBoxesAndReadShowsThem() {
        PagesRig rig;
        // Boxes 0 to 3 belong to the "on" events of the four inputs and boxes 4 to 7 to the "off"
        // events, so box 7 is "off" for input 3.
        auto* on1 = rig.find<QCheckBox>(rig.events(), "CheckInitEE(1)");
        auto* off3 = rig.find<QCheckBox>(rig.events(), "CheckInitEE(7)");
        QCOMPARE(on1->text(), QString());
        // Only the first box of a row carries the caption. The texts are compared to the letter,
        // including the closing space and the different spelling of the two rows.
        QCOMPARE(rig.find<QCheckBox>(rig.events(), "CheckInitEE(0)")->text(), QString("InitialEvent_ON Enable "));
        QCOMPARE(rig.find<QCheckBox>(rig.events(), "CheckInitEE(4)")->text(), QString("Initial Event_OFF Enable "));
        QTest::mouseClick(on1, Qt::LeftButton);
        QTest::mouseClick(off3, Qt::LeftButton);
        rig.clearLog();
        click(rig, rig.events(), "CommandECInitWrite");
        rig.waitIdle();
        // A ticked box clears its bit and an unticked one leaves it set, one byte per row. Ticking
        // input 1 turns 0x0F into 0x0D, and ticking input 3 turns 0x0F into 0x07.
        QCOMPARE(rig.requests(), (Payloads{{96, 11, 0x0D, 0x07}}));
        // Unticked on the page; the board's map comes back on "Read Enable Map".
        QTest::mouseClick(on1, Qt::LeftButton);
        QTest::mouseClick(off3, Qt::LeftButton);
        click(rig, rig.events(), "CommandECInitRead");
        rig.waitIdle();
        QVERIFY(on1->isChecked());
        QVERIFY(off3->isChecked());
        // A set bit must come back as an unticked box, so a read that simply ticked everything
        // would fail here.
        QVERIFY(!rig.find<QCheckBox>(rig.events(), "CheckInitEE(0)")->isChecked());
    }

    void writeAllEvents_sendsBothTablesOfEveryPin() {
        PagesRig rig;
        type(edit(rig, "TextECpin"), "32");
        type(edit(rig, "TextECoff(3)"), "9");
        rig.clearLog();
        click(rig, rig.events(), "CommandECWrite");
        rig.waitIdle();
        const Payloads sent = rig.requests();
        // Thirty-two pins with two tables each make 64 messages. The first is the "on" table of
        // pin 0 and the last the "off" table of pin 31. The last byte of that message is 0x39,
        // input 3 with the typed action 9, so an edit on the shown pin is part of the full write.
        QCOMPARE(sent.size(), std::size_t(64));
        QCOMPARE(sent.front(), (std::vector<int>{100, 0, 0x0F, 0x1F, 0x2F, 0x3F}));
        QCOMPARE(sent.back(), (std::vector<int>{101, 31, 0x0F, 0x1F, 0x2F, 0x39}));
        QCOMPARE(rig.line().board().memory().pins[31].eventOff[3], uint8_t(0x39));
    }

    void numberingBase_movesThePinFieldAndItsRange() {
        PagesRig rig;
        type(edit(rig, "TextECpin"), "5");  // pin 4
        rig.fixture.click("CheckKLnumber");  // numbering from 0
        // The pin stays the same and only its number changes: pin 4 was shown as 5 and is now
        // shown as 4. The range moves along from 1 to 32 to 0 to 31, so 40 now ends at 31, still
        // the last pin.
        QCOMPARE(edit(rig, "TextECpin")->text(), QString("4"));
        type(edit(rig, "TextECpin"), "40");
        QCOMPARE(edit(rig, "TextECpin")->text(), QString("31"));
        QCOMPARE(rig.board().events.ecPin(), 31);
    }

    void actionBox_leftDuringAJob_keepsTheModelAsItIs() {
        PagesRig rig;
        auto* field = qobject_cast<ui::NumberField*>(edit(rig, "TextECon(0)")->parentWidget());
        QVERIFY(field);
        // The semaphore starts at zero, so the job below blocks in acquire and holds the board
        // thread until the test releases it. The job refers to this local object and therefore has
        // to finish before the test ends.
        QSemaphore release;
        rig.window().runBoardJob([&](BoardContext&) { release.acquire(); });
        // setText changes the text without committing it, and the next call commits it by hand, so
        // the moment does not depend on real focus changes.
        field->lineEdit()->setText("5");
        field->commitTyped();  // the focus left the box while the board thread owns the model
        // The commit is turned down and the field goes back to the stored value, so the page never
        // shows a 5 that the model does not have.
        QCOMPARE(field->text(), QString("-1"));
        // The release must come before the wait, as the job cannot finish without it. The model is
        // read only after the job has let go of it.
        release.release();
        rig.waitIdle();
        QCOMPARE(int(rig.board().store.eventControl[0].eventOn[0]), -1);
    }

    void verify_withoutAPort_isRefused() {
        PagesRig rig;
        // The port is closed before the click, so the Verify button has to stop at that check. The
        // exact list below also rules out a second message.
        rig.run([](BoardContext& b) { b.setup.closePort(); });
        click(rig, rig.events(), "CommandECVerify");
        rig.waitIdle();
        QCOMPARE(rig.prompts().texts(), std::vector<std::string>{"Select communications port"});
    }

    // ---- Test page

    void matrixButton_sendsTheAspectToEveryTickedOutput_data() {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<Payloads>("sent");
        // The last two values of each message are the output and the aspect: boxes 0 and 3 with
        // button 7 give one message for output 0 and one for output 3, both with aspect 7.
        QTest::newRow("two boxes") << QList<int>{0, 3} << 7 << Payloads{{0, 1, 0, 7}, {0, 1, 3, 7}};
        // Box 9 is ticked before box 0, yet output 0 is sent first: the order follows the box
        // numbers, not the clicks.
        QTest::newRow("the first and the last box") << QList<int>{9, 0} << 2 << Payloads{{0, 1, 0, 2}, {0, 1, 9, 2}};
    }
    void matrixButton_sendsTheAspectToEveryTickedOutput() {
        QFETCH(QList<int>, ticked);
        QFETCH(int, aspect);
        PagesRig rig(ui::MainWindow::TestTab);
        for (int box : ticked)
            QTest::mouseClick(rig.find<QCheckBox>(rig.test(), QString("ChkMatrix(%1)").arg(box)), Qt::LeftButton);
        rig.clearLog();
        click(rig, rig.test(), QString("CmdSetMatrix(%1)").arg(aspect));
        rig.waitIdle();
        QTEST(rig.requests(), "sent");
    }

    // Command, output and parameter go into the message in that order.
    void pellamSend_sendsTheThreeFieldsInOrder() {
        PagesRig rig(ui::MainWindow::TestTab);
        // Three different values, so that two swapped fields could not go unnoticed.
        const QStringList typed{"9", "17", "30"};
        for (int i = 0; i < 3; ++i) type(rig.find<QLineEdit>(rig.test(), QString("TextPellamParameter(%1)").arg(i)), typed[i]);
        rig.clearLog();
        click(rig, rig.test(), "CommandSendPellam");
        rig.waitIdle();
        const auto frames = rig.frames(sim::FrameKind::Pellam);
        QVERIFY(!frames.empty());
        // Only the newest frame is examined and the number of frames is left open. The first of
        // its decoded fields is skipped, and the three typed values follow it.
        const Payload sent = pellamFields(frames.back());
        QCOMPARE(Payload(sent.begin() + 1, sent.end()), (Payload{9, 17, 30}));
        QVERIFY(rig.prompts().entries.empty());
    }

    void toggle_alternatesTheAspect() {
        PagesRig rig(ui::MainWindow::TestTab);
        type(rig.find<QLineEdit>(rig.test(), "TextTarvexSendAspectOutput"), "5");
        rig.clearLog();
        // The clicks follow each other without waiting, so this also shows that queued sends keep
        // their order. The aspect starts at 0, flips with each click and is back at 0 on the
        // third.
        for (int i = 0; i < 3; ++i) click(rig, rig.test(), "CommandTarvexSetAspect(4)");
        rig.waitIdle();
        QCOMPARE(rig.requests(), (Payloads{{0, 1, 5, 0}, {0, 1, 5, 1}, {0, 1, 5, 0}}));
    }

    // Texts that are no whole number reach neither the board nor the bus:
    // the field and the reason are named instead. setText stands for what
    // the typing check cannot stop (a refresh, an old text left in the box).
    void testFields_refuseWhatIsNoNumber_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        const QString output = "TextTarvexSendAspectOutput";
        // All digits, so the length alone is the reason for refusing this text, and the message
        // has to name it.
        const QString longPaste(500, QLatin1Char('7'));
        // Both buttons take their output from the same box, so each must check it by itself.
        for (const QString& button : {QString("CommandTarvexSetAspect(0)"), QString("CommandTarvexSetAspect(4)")}) {
            QTest::newRow(qPrintable(button + " letters")) << output << button << "abc" << "is not a whole number";
            QTest::newRow(qPrintable(button + " empty")) << output << button << "" << "is empty";
            QTest::newRow(qPrintable(button + " fraction")) << output << button << "3.5" << "is not a whole number";
            QTest::newRow(qPrintable(button + " number then letters"))
                << output << button << "12abc" << "is not a whole number";
            QTest::newRow(qPrintable(button + " 500 characters")) << output << button << longPaste << "500 characters";
        }
        // One field at a time gets the bad text while the other two keep what they hold, so each
        // of the three has to be checked.
        for (int i = 0; i < 3; ++i) {
            const QString field = QString("TextPellamParameter(%1)").arg(i);
            QTest::newRow(qPrintable(field + " letters")) << field << "CommandSendPellam" << "abc" << "is not a whole number";
            QTest::newRow(qPrintable(field + " empty")) << field << "CommandSendPellam" << "" << "is empty";
            QTest::newRow(qPrintable(field + " fraction")) << field << "CommandSendPellam" << "3.5" << "is not a whole number";
            QTest::newRow(qPrintable(field + " 500 characters")) << field << "CommandSendPellam" << longPaste << "500 characters";
        }
    }
    void testFields_refuseWhatIsNoNumber() {
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        PagesRig rig(ui::MainWindow::TestTab);
        rig.run([](BoardContext& b) { b.link.sendTarvexMessage(false, {0, 0, 0, 0}); });  // synchronised
        // Log and prompts are emptied after the preparing message, so whatever turns up later
        // comes from the click.
        rig.clearLog();
        rig.prompts().clear();
        rig.find<QLineEdit>(rig.test(), field)->setText(text);
        click(rig, rig.test(), button);
        rig.waitIdle();
        QVERIFY(rig.line().log().records().empty());
        const std::vector<std::string> said = rig.prompts().texts();
        QCOMPARE(said.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(said[0]).contains(reason), said[0].c_str());
        // The prompt closes with this sentence. The status line carries the same text without it,
        // which is why it is cut off before the comparison below.
        QVERIFY2(QString::fromStdString(said[0]).endsWith("Nothing was sent."), said[0].c_str());
        // The status line says it too.
        QCOMPARE(rig.window().findChild<QStatusBar*>("StatusLine")->currentMessage(), QString::fromStdString(said[0]).remove(" Nothing was sent."));
    }

    // What typing cannot turn into a number never gets into the box.
    void testFields_typingRefusesLettersAndFractions() {
        PagesRig rig(ui::MainWindow::TestTab);
        auto* output = rig.find<QLineEdit>(rig.test(), "TextTarvexSendAspectOutput");
        output->clear();
        // Each key is judged by itself: x, the point and the minus are dropped while the digits
        // around them stay, which leaves 125.
        QTest::keyClicks(output, "1x2.5-");
        QCOMPARE(output->text(), QString("125"));
        QVERIFY(rig.window().findChild<QStatusBar*>("StatusLine")->currentMessage().contains("refused"));
        // The eight-output buttons do not read the box: they still send.
        output->setText("abc");
        rig.clearLog();
        click(rig, rig.test(), "CommandTarvexSetAspect(5)");
        rig.waitIdle();
        QCOMPARE(rig.requests().size(), std::size_t(8));
    }

    void clearAll0_sendsThirtyTwoFrames() {
        PagesRig rig(ui::MainWindow::TestTab);
        rig.run([](BoardContext& b) { b.link.sendTarvexMessage(false, {0, 0, 0, 0}); });  // synchronised
        // The log is cleared after the synchronising message, so the count of 32 belongs to the
        // button alone.
        rig.clearLog();
        click(rig, rig.test(), "Command_Clr(1)");
        rig.waitIdle();
        const auto frames = rig.frames(sim::FrameKind::Pellam);
        QCOMPARE(frames.size(), std::size_t(32));
        QCOMPARE(frames.front(), (std::vector<uint8_t>{0x03, 0x88, 0x80, 0x80, 0xF5}));
        // Between the first and the last frame the third byte rises by 31, from 0x80 to 0x9F, and
        // the last byte falls by 31, from 0xF5 to 0xD6, so the sum of the bytes stays the same.
        QCOMPARE(frames.back(), (std::vector<uint8_t>{0x03, 0x88, 0x9F, 0x80, 0xD6}));
    }

    // "Stop" has no action of its own: any control that takes the focus stops.
    void monitor_startStopAndTheRepliesItLists_data() {
        QTest::addColumn<QString>("stopper");
        QTest::newRow("Stop") << "CommandFBM(2)";
        QTest::newRow("a matrix box") << "ChkMatrix(0)";
    }
    void monitor_startStopAndTheRepliesItLists() {
        QFETCH(QString, stopper);
        PagesRig rig(ui::MainWindow::TestTab);
        // Stopping depends on a control taking the focus, and Qt gives the keyboard focus only
        // within an active window.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window()));
        auto* text = rig.find<QPlainTextEdit>(rig.test(), "textFBM");
        click(rig, rig.test(), "CommandFBM(1)");
        // Start is clicked twice on purpose: the second click must not add another "Start
        // Monitoring" line, which is counted further down.
        click(rig, rig.test(), "CommandFBM(1)");
        // The timer may start only some time after the click, so the test polls for it instead of
        // checking once.
        QTRY_VERIFY_WITH_TIMEOUT(rig.test()->timer2().isActive(), 5000);
        rig.run([&](BoardContext&) {
            // Replies of three and five bytes must not be listed. The four-byte one is injected
            // last, and its line is the one the test waits for.
            rig.line().board().injectFeedback({1, 2, 3});
            rig.line().board().injectFeedback({1, 2, 3, 4, 5});
            rig.line().board().injectFeedback({9, 9, 9, 9});
        });
        // Reply lines carry a time stamp as tarvexctl's do.
        const QRegularExpression reply("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (<0> <0> <0> <0> |<9> <9> <9> <9> )$");
        QTRY_VERIFY_WITH_TIMEOUT(!monitorLines(text).filter(QRegularExpression(" <9> <9> <9> <9> $")).isEmpty(), 5000);
        QVERIFY(text->textCursor().atEnd());  // the newest line in view
        click(rig, rig.test(), stopper);
        rig.waitIdle();
        QVERIFY(!rig.test()->timer2().isActive());
        // The lines are taken after the monitor has stopped, so the list can no longer grow while
        // it is checked.
        const QStringList lines = monitorLines(text);
        QCOMPARE(lines.first(), QString("Start Monitoring"));
        QCOMPARE(lines.count("Start Monitoring"), 1);
        QCOMPARE(lines.last(), QString("Monitoring Stopped"));
        // Between them only four-byte replies: the idle board's and the one injected.
        for (int i = 1; i + 1 < lines.size(); ++i)
            QVERIFY2(reply.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        // Clearing removes everything, the start and stop lines included.
        click(rig, rig.test(), "CommandFBM(0)");
        rig.waitIdle();
        QCOMPARE(text->toPlainText(), QString());
    }

    void monitor_withoutAPort_saysSoAndDoesNotStart() {
        PagesRig rig(ui::MainWindow::TestTab);
        rig.run([](BoardContext& b) { b.setup.closePort(); });
        click(rig, rig.test(), "CommandFBM(1)");
        rig.waitIdle();
        QCOMPARE(rig.prompts().texts(), std::vector<std::string>{"Select Comm-port"});
        QVERIFY(!rig.test()->timer2().isActive());
        // The refusal comes before anything is listed, so not even the "Start Monitoring" line may
        // appear.
        QCOMPARE(rig.find<QPlainTextEdit>(rig.test(), "textFBM")->toPlainText(), QString());
    }

    void liveButton_duringAnotherJob_waitsItsTurn() {
        PagesRig rig(ui::MainWindow::TestTab);
        QTest::mouseClick(rig.find<QCheckBox>(rig.test(), "ChkMatrix(2)"), Qt::LeftButton);
        rig.clearLog();
        QSemaphore release;
        rig.window().runBoardJob([&](BoardContext&) { release.acquire(); });
        click(rig, rig.test(), "CmdSetMatrix(1)");
        QVERIFY(rig.requests().empty());  // the board thread is still held by the first job
        // The click made during the first job was queued, not dropped: its message for output 2
        // with aspect 1 goes out once the thread is free.
        release.release();
        rig.waitIdle();
        QCOMPARE(rig.requests(), (Payloads{{0, 1, 2, 1}}));
    }
};

// Starts a QApplication, which the widgets need, and runs the test class. Because the class with
// Q_OBJECT sits in this source file, the generated moc code has to be included after it.
QTEST_MAIN(TestEventTestPages)
#include "tst_EventTestPages.moc"
