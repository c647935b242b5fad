/*
 * Drives the main window through its named widgets and compares what they show with the stored
 * settings, the recorded prompts and the bytes that reach the simulated board. Most tests build a
 * WindowFixture: with "" no port is open, by default or with "sim" the simulated board is. Answers
 * and paths for prompts are queued before the action that asks for them. Work with the board runs
 * in jobs beside the event loop, so a test waits with waitIdle() or a QTRY macro before it reads
 * the results.
 */
#include "WindowFixture.h"

#include "SimulatedBoardPort.h"
#include "WindowMessages.h"
#include "FileMessages.h"
#include "LinkMessages.h"

#include "windows/TrafficLogWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QLabel>
#include <QTabWidget>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QStyleOptionButton>
#include <QStyle>
#include <QSignalSpy>
#include <QtTest>

using namespace tarvex;
using tarvex::test::WindowFixture;

// QtTest runs the private slots one after another, and a slot ending in _data supplies the rows
// for the test of the same name. Windows and settings are built inside the tests, so none depends
// on what another left behind.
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
        // With base 1 the boxes show a number one higher than the one stored: address 1 on screen
        // is module 0 in the store.
        QCOMPARE(int(f.store().numberingBase), 1);
        QCOMPARE(f.text("TextAddress"), QString("1"));
        QVERIFY(!f.get<QWidget>("FrameBitrate")->isVisible());
        QVERIFY(!f.get<QWidget>("txtXaddr")->isVisible());
        QVERIFY(!f.get<QWidget>("LabelAction")->isVisible());
        QVERIFY(!f.get<QWidget>("TextResponse")->isVisible());
        QCOMPARE(f.get<QLabel>("Release")->text(), QString("Release 3.20"));
        // Goes through every input of every pin, so a default that reached the first pin alone
        // would fail.
        for (int p = 0; p < kPinCount; ++p)
            for (int e = 0; e < kEventInputs; ++e) {
                QCOMPARE(int(f.store().eventControl[p].eventOn[e]), -1);
                QCOMPARE(int(f.store().eventControl[p].eventOff[e]), -1);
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
        // Starts from page 1, because a refused change has to lead back to the page shown before;
        // from page 0 a plain jump to the first page would look the same.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Sorry, This tab is disabled\r\n"
                                                             "Right-click Release (Ctrl+Shift+E) to switch expert mode on."});
    }

    void expertMode_followsTheAnswer() {
        WindowFixture f("");
        auto* tabs = f.get<QTabWidget>("SSTab_Main");
        auto* release = f.get<QLabel>("Release");
        f.prompts.answers = {PromptAnswer::Yes};
        QTest::mousePress(release, Qt::RightButton);
        // Polled, since the answer may take effect after the press has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(f.store().expertMode, 2000);
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Expert Mode?"});
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 3);
        // No: expert mode ends, the Test page already shown stays shown.
        f.prompts.clear();
        f.prompts.answers = {PromptAnswer::No};
        QTest::mousePress(release, Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.store().expertMode, 2000);
        QCOMPARE(tabs->currentIndex(), 3);
        // Losing expert mode does not throw the user off the Test page, but leaving it closes it:
        // from page 0 the way back to 3 is refused and the index stays 0.
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // The pages own the four expert buttons; the window shows them exactly in
    // expert mode, wherever a page put them (on another tab too: a button's own
    // hidden state, not the tab's).
    void expertButtons_followExpertMode() {
        WindowFixture f("");
        QStringList names{"CommandVerifyAllPins", "CommandReadPin", "CommandWritePin", "CommandECVerify"};
        QList<QWidget*> buttons;
        for (const QString& n : names) {
            // A button that no page has made is replaced by a plain one of the same name. It joins
            // after the window was built, so the window has to find it by name when the mode
            // changes.
            if (QWidget* existing = f.get<QWidget>(n)) {
                buttons << existing;
                continue;
            }
            auto* b = new QPushButton(n, f.w().tabContainer(ui::MainWindow::DeviceConfigTab));
            b->setObjectName(n);
            buttons << b;
        }
        // Applies the mode once more, now that the buttons added above exist; without it they
        // would still carry the state they were created with.
        f.w().setExpertMode(false);
        f.get<QTabWidget>("SSTab_Main")->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        for (QWidget* b : buttons) QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
        f.prompts.answers = {PromptAnswer::Yes};
        QTest::mousePress(f.get<QLabel>("Release"), Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.store().expertMode, 2000);
        for (QWidget* b : buttons) QVERIFY2(!b->isHidden(), qPrintable(b->objectName()));
        f.prompts.answers = {PromptAnswer::No};
        QTest::mousePress(f.get<QLabel>("Release"), Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.store().expertMode, 2000);
        for (QWidget* b : buttons) QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
    }

    void release_rightClickWithCtrlOpensTheTrafficLog() {
        WindowFixture f("");
        // The same press without Ctrl asks "Expert Mode?". The empty prompt list below shows that
        // Ctrl replaces the question and does not merely add the log window to it.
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

    void startUp_withoutTheDeviceFileAsksForOneAndGoesOn() {
        // The window is built by hand here because the message already comes up in its
        // constructor. The options hold a pointer to prompts, so prompts is declared first and is
        // destroyed after the window.
        test::RecordingPrompts prompts;
        prompts.paths = {""};  // the file dialog is cancelled
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        o.deviceFile = "/nonexistent/TarvexDevices.def";
        ui::MainWindow w(o);
        QCOMPARE(prompts.texts().front(), std::string(kCannotFindStandardDeviceFile));
        QCOMPARE(prompts.dialogs.size(), std::size_t(1));
        QVERIFY(w.deviceList().names.empty());
        // The window is usable all the same.
        QVERIFY(w.findChild<QTabWidget*>("SSTab_Main"));
    }

    void startUp_readsTheStandardDeviceFile() {
        test::RecordingPrompts prompts;
        // No deviceFile is set, so the default in MainWindowOptions decides which file is read.
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        ui::MainWindow w(o);
        QVERIFY(prompts.entries.empty());
        QVERIFY(!w.deviceList().names.empty());
    }

    // A bit rate without a port (a remembered one) chooses the rate and
    // opens nothing: no listed port matches an empty name.
    void startUp_bitRateWithoutAPortOpensNone() {
        test::RecordingPrompts prompts;
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = false;
        o.baud = 38400;
        ui::MainWindow w(o);
        w.show();
        // Waits for the jobs of the start first; a port opened late by one of them would otherwise
        // go unnoticed by the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(!w.boardBusy(), 5000);
        QVERIFY(!w.board().setup.ports().empty());
        QVERIFY(!w.board().setup.portOpen());
        // bitRate() is an index and not the rate itself: 38400 is index 2, and 19200, the rate
        // without this option, is index 1.
        QCOMPARE(w.board().setup.bitRate(), 2);
    }

    void verifyAll_withoutAPortSchedulesNothing() {
        WindowFixture f("");
        // Without a port the click ends at the message: the action label stays hidden and no
        // operation is left pending that could start later.
        f.click("CommandVerifyAll");
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Select communications port"});
        QVERIFY(!f.get<QWidget>("LabelAction")->isVisible());
        QVERIFY(f.store().pendingOperation.empty());
    }

    void verifyAll_afterReadAllShowsTheReport() {
        WindowFixture f;
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        QString shown;
        // The report window is modal: the test reads and closes it.
        QTimer closer;
        // The timer has to run before the click, because a modal dialog can keep the test function
        // from going on until it is closed. Every 10 ms the callback looks for the report by its
        // object name and passes over any other modal window; after copying the text it closes the
        // report.
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, this, [&] {
            auto* report = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!report || report->objectName() != "frmTarvexVerification") return;
            shown = report->findChild<QPlainTextEdit*>("txtVerification")->toPlainText();
            QCOMPARE(report->windowTitle(), QString("TarvexConfig - Verification Report"));
            report->reject();
        });
        closer.start();
        f.click("CommandVerifyAll");
        QVERIFY(f.waitIdle());
        // The text arrives through the timer callback, possibly after the board has gone idle, so
        // it is polled for as well.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 2000);
        // Read All has just made the settings equal to the board's memory, so the report has to
        // end in "Verify OK" and no message box may appear.
        QVERIFY2(shown.startsWith("Start General Settings Verification\n"), qPrintable(shown));
        QVERIFY2(shown.endsWith("Verify OK"), qPrintable(shown));
        QVERIFY(f.prompts.entries.empty());
    }

    // A read the board does not answer unticks "Bidirectional Comm." on the
    // board thread; the top strip follows once the job has ended.
    void bidirectionalBox_followsTheLink() {
        WindowFixture f;
        f.type("TextAddress", "5");  // the simulated board answers to the module shown as 1
        f.click("CommandGenVersion");
        QVERIFY(f.waitIdle());
        // The link's text first, then where a silent board is usually found.
        QCOMPARE(f.prompts.texts(),
                 std::vector<std::string>{std::string(linkmsg::kNoResponse) +
                                          "\r\n\r\nHint: no board answered. Check the module address (now 5), the "
                                          "bit rate (now 19200, double-click \"Port:\" to change it) and, if the "
                                          "board is reached through a Corvan bus interface, \"Use Corvan Tunneling\"."});
        // One unanswered read is enough to untick the box, and the version label falls back to
        // "Unknown" so that no earlier version stays on show.
        QVERIFY(!f.get<QCheckBox>("CheckTarvexBD")->isChecked());
        QCOMPARE(f.get<QLabel>("LabelGenVersionString")->text(), QString("Unknown"));
    }

    void trafficLog_followsTheInterfaceFrames() {
        WindowFixture f;
        f.click("cmdSetTM");  // no bus interface on the line: one poll, no answer
        QVERIFY(f.waitIdle());
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{linkmsg::kNoAnswerCorvan});
        // The pattern has no multiline option, so ^ and $ enclose the whole text: it matches when
        // the log holds exactly the poll and its missing answer, with no further frame. The time
        // is checked by its shape alone.
        auto* log = f.w().findChild<QPlainTextEdit*>("txtCorvanCommunication");
        // One readable line per frame: time stamp, direction, spaced hex, what it is.
        const QRegularExpression poll("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \u2192 28 D8  poll\n"
                                      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \u2190  no answer$");
        QTRY_VERIFY_WITH_TIMEOUT(poll.match(log->toPlainText()).hasMatch(), 2000);
        f.w().findChild<QPushButton*>("cmdClear")->click();
        QVERIFY(f.waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().isEmpty(), 2000);
    }

    // Pause holds the view; the frames of the pause follow on resuming.
    // Copy takes the whole log, Save As writes it.
    void trafficLog_pauseCopyAndSave() {
        WindowFixture f;
        ui::TrafficLogWindow* w = f.w().trafficLogWindow();
        auto* log = w->findChild<QPlainTextEdit*>("txtCorvanCommunication");
        f.click("cmdSetTM");
        QVERIFY(f.waitIdle());
        // One click on cmdSetTM logs two lines, the poll and "no answer". The counts here follow
        // from that: 2 after the first click, 2 while paused, 4 after resuming.
        QTRY_COMPARE_WITH_TIMEOUT(log->blockCount(), 2, 2000);
        w->findChild<QPushButton*>("cmdPause")->click();
        QVERIFY(w->paused());
        f.click("cmdSetTM");
        QVERIFY(f.waitIdle());
        // Delivers any update of the view that is still queued, so that an unchanged count is due
        // to the pause and not to a delay.
        QCoreApplication::processEvents();
        QCOMPARE(log->blockCount(), 2);
        w->findChild<QPushButton*>("cmdPause")->click();
        QVERIFY(!w->paused());
        // Checked without a wait: the lines held back must be in the view by the time the click on
        // resume returns.
        QCOMPARE(log->blockCount(), 4);
        w->findChild<QPushButton*>("cmdCopy")->click();
        QCOMPARE(QApplication::clipboard()->text(), log->toPlainText());
        QTemporaryDir dir;
        const QString path = dir.filePath("log.txt");
        f.prompts.paths = {path.toStdString()};
        w->findChild<QPushButton*>("cmdSaveAs")->click();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds the log's text plus a closing line break. It is read as UTF-8 because the
        // arrows in the lines are not ASCII.
        QCOMPARE(QString::fromUtf8(saved.readAll()), log->toPlainText() + "\n");
    }

    // Each row gives the text typed, the text shown once the box is left, and the number stored,
    // which is one less. So 40 is cut to 16 and stored as 15, while 0 is raised to 1 and stored as
    // 0.
    void moduleAddress_isLimitedWhenLeft_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("0 from 1") << "0" << "1" << 0;
        QTest::newRow("40") << "40" << "16" << 15;
        QTest::newRow("inside") << "7" << "7" << 6;
    }
    void moduleAddress_isLimitedWhenLeft() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        WindowFixture f("");
        f.type("TextAddress", typed);
        QCOMPARE(f.text("TextAddress"), shown);
        QCOMPARE(int(f.store().moduleAddress), stored);
    }

    void extendedAddressing_asksFirst() {
        WindowFixture f("");
        // Cancel must undo the tick that the click itself has already set, and the extra box must
        // stay hidden.
        f.prompts.answers = {PromptAnswer::Cancel};
        f.click("CheckXaddress");
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{linkmsg::kXaddrWarning});
        QVERIFY(!f.get<QCheckBox>("CheckXaddress")->isChecked());
        QVERIFY(!f.get<QWidget>("txtXaddr")->isVisible());
        f.prompts.answers = {PromptAnswer::Ok};
        f.click("CheckXaddress");
        QVERIFY(f.get<QCheckBox>("CheckXaddress")->isChecked());
        QCOMPARE(f.get<QLabel>("LabelAddress")->text(), QString("Channel Number"));
        QVERIFY(f.get<QWidget>("txtXaddr")->isVisible());
        QVERIFY(f.get<QWidget>("LabelXaddress")->isVisible());
        // The channel number has its own limit and the same offset: 200 is cut to 96 and stored as
        // 95.
        f.type("txtXaddr", "200");
        QCOMPARE(f.text("txtXaddr"), QString("96"));
        QCOMPARE(int(f.store().extendedAddress), 95);
        // Unticking gives the address label its old text back and hides the channel's extra box
        // again.
        f.click("CheckXaddress");
        QCOMPARE(f.get<QLabel>("LabelAddress")->text(), QString("Module Address"));
        QVERIFY(!f.get<QWidget>("txtXaddr")->isVisible());
    }

    void tunnelling_withoutAPortIsRefused() {
        WindowFixture f("");
        // The box is ticked by the click and has to fall back once the request is refused. The
        // button cmdSetTM is there regardless of the outcome.
        f.click("CheckCorvan");
        QVERIFY(f.waitIdle());
        QCOMPARE(f.prompts.texts(), std::vector<std::string>{"Select communications port"});
        QVERIFY(!f.get<QCheckBox>("CheckCorvan")->isChecked());
        QVERIFY(f.get<QWidget>("cmdSetTM")->isVisible());
    }

    void portLabel_doubleClickShowsTheBitRates() {
        WindowFixture f("");
        // The double click toggles the frame: this one shows it and the one at the end hides it.
        QTest::mouseDClick(f.get<QWidget>("LabelPort"), Qt::LeftButton);
        QVERIFY(f.get<QWidget>("FrameBitrate")->isVisible());
        QVERIFY(f.get<QRadioButton>("OptionBitRate(1)")->isChecked());
        // Without a chosen port a rate only changes the settings.
        f.click("OptionBitRate(2)");
        QVERIFY(f.waitIdle());
        QCOMPARE(f.board().setup.bitRate(), 2);
        QVERIFY(!f.board().setup.portOpen());
        QTest::mouseDClick(f.get<QWidget>("LabelPort"), Qt::LeftButton);
        QVERIFY(!f.get<QWidget>("FrameBitrate")->isVisible());
    }

    void refresh_closesThePortAndChoosesNothing() {
        WindowFixture f;
        QVERIFY(f.board().setup.portOpen());
        f.click("cmdRefreshComm");
        QVERIFY(f.waitIdle());
        QVERIFY(!f.board().setup.portOpen());
        auto* ports = f.get<QComboBox>("ComboPort");
        // The list is filled again, but nothing is chosen from it, not even the board that was
        // open a moment ago.
        QCOMPARE(ports->currentIndex(), -1);
        QVERIFY(ports->findText(sim::kSimulatedBoardPortName) >= 0);
        // Choosing the entry opens it again.
        ports->setCurrentIndex(ports->findText(sim::kSimulatedBoardPortName));
        // Setting the index from code does not emit activated(), which Qt sends when the user
        // chooses an entry, so the test emits it itself.
        emit ports->activated(ports->currentIndex());
        QVERIFY(f.waitIdle());
        QVERIFY(f.board().setup.portOpen());
    }

    void typedPath_thatCannotBeOpenedSaysWhyAndStaysClosed() {
        WindowFixture f("", true);
        auto* ports = f.get<QComboBox>("ComboPort");
        ports->lineEdit()->setText("/nonexistent/ttyX");
        // setText() alone does not count as input by the user; the Return key is what submits the
        // path.
        QTest::keyClick(ports->lineEdit(), Qt::Key_Return);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.prompts.entries.size(), std::size_t(1));
        QVERIFY2(f.prompts.texts()[0].find("/nonexistent/ttyX") != std::string::npos, f.prompts.texts()[0].c_str());
        QVERIFY(!f.board().setup.portOpen());
    }

    void portOption_opensTheSimulatedBoard() {
        WindowFixture f;
        QVERIFY(f.board().setup.portOpen());
        QCOMPARE(f.get<QComboBox>("ComboPort")->currentText(), QString(sim::kSimulatedBoardPortName));
    }

    // What the tool sent, without the first byte (its sequence bit) and the
    // check byte, which differ with the sequence bit's phase.
    static std::vector<std::vector<uint8_t>> sentPayloads(const sim::FrameLog& log) {
        // Although it stands among the private slots, QtTest does not run this as a test, since it
        // takes a parameter and returns a value.
        std::vector<std::vector<uint8_t>> sent;
        for (const auto& r : log.records())
            if (r.direction == sim::Direction::FromTool && r.bytes.size() > 2)
                sent.emplace_back(r.bytes.begin() + 1, r.bytes.end() - 1);
        return sent;
    }

    // An operation starts when it is clicked, not at Timer1's next tick; two
    // clicked while a job runs run after it, one after the other, in order.
    void operation_startsWithoutATick_andClicksDuringAJobRunInOrder() {
        WindowFixture f("sim");
        f.w().activateWindow();
        // With Timer1 stopped, whatever starts below was started by the click itself.
        f.w().findChild<QTimer*>("Timer1")->stop();
        auto& log = f.w().simulatedBoard().line().log();
        // Clears the log, clicks, waits and returns what was sent. After a timeout the result is
        // empty, which the checks for non-empty lists below turn into a failure.
        const auto run = [&](const char* button) {
            log.clear();
            QTest::mouseClick(f.get<QPushButton>(button), Qt::LeftButton);
            if (!f.waitIdle(20000)) return std::vector<std::vector<uint8_t>>{};
            return sentPayloads(log);
        };
        // The mouse events need a visible button, and CommandECRead is on this page.
        f.get<QTabWidget>("SSTab_Main")->setCurrentIndex(ui::MainWindow::EventControlTab);
        run("CommandReadAll");  // the first exchanges after the port opened differ
        const auto events = run("CommandECRead");
        QVERIFY(!events.empty());
        const auto readAll = run("CommandReadAll");
        QVERIFY(!readAll.empty());
        // The two operations must begin differently, or the comparison at the end could not tell
        // their order.
        QVERIFY(events.front() != readAll.front());

        log.clear();
        QSemaphore release;
        // Declared after the fixture and the semaphore, the guard runs before either is destroyed.
        // On the normal path the semaphore is released twice, and the second release merely raises
        // its count.
        const auto unblock = qScopeGuard([&] { release.release(); });  // a failed check must not hang the board
        // This job occupies the board thread until the semaphore is released, which keeps the
        // window busy for as long as the test needs.
        f.w().runBoardJob([&release](BoardContext&) { release.acquire(); });
        QTest::mouseClick(f.get<QPushButton>("CommandECRead"), Qt::LeftButton);
        QTest::mouseClick(f.get<QPushButton>("CommandReadAll"), Qt::LeftButton);
        QCOMPARE(f.w().waitingInputs(), 2);
        // Both clicks are counted as waiting and not a single frame has gone out yet.
        QVERIFY(log.records().empty());
        release.release();
        QVERIFY(f.waitIdle(20000));
        const auto both = sentPayloads(log);
        // The expected traffic is the one recording followed by the other. With 3 and 5 payloads,
        // for example, entries 0 to 2 would have to be the event read and 3 to 7 Read All.
        auto expected = events;
        expected.insert(expected.end(), readAll.begin(), readAll.end());
        QCOMPARE(both.size(), expected.size());
        for (std::size_t i = 0; i < both.size(); ++i) QVERIFY2(both[i] == expected[i], qPrintable(QString::number(i)));
    }

    // No port and no job: 200 characters typed into ID String and 250 clicks
    // on a check box, a few milliseconds apart, through the real event loop
    // with the window's timers running (the port follower every 5 ms):
    // every one arrives.
    void typingAndClicking_withTheTimersRunning_losesNothing() {
        WindowFixture f("");
        f.w().activateWindow();
        f.w().findChild<QTimer*>("TimerPorts")->setInterval(5);
        QLineEdit* id = f.get<QLineEdit>("TextGenIDString");
        id->setFocus();
        // textEdited is emitted for edits by the user and not for setText(), so the spy counts the
        // keys that really arrived.
        QSignalSpy typed(id, &QLineEdit::textEdited);
        QString expected;
        int keys = 0;
        QTimer typist;
        typist.setInterval(2);
        // Each tick types one digit, keys modulo 10, while the timers of the window fire in
        // between. Typing from a timer leaves the event loop running, which a plain loop of key
        // clicks would not.
        QObject::connect(&typist, &QTimer::timeout, &typist, [&] {
            const char c = char('0' + keys % 10);
            // Back to an empty box every ten keys, so that the box's length limit never refuses one.
            if (keys % 10 == 0) {
                QTest::keyClick(id, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(id, Qt::Key_Delete);
                expected.clear();
            }
            QTest::keyClick(id, c);
            expected += QLatin1Char(c);
            if (++keys == 200) typist.stop();
        });
        typist.start();
        QTRY_COMPARE_WITH_TIMEOUT(keys, 200, 20000);
        QCOMPARE(typed.count(), 200 + 19);  // each key, and each emptying but the first (of an empty box)
        // The box was last emptied at key 190, so after 200 keys it holds the digits of keys 190
        // to 199: "0123456789".
        QCOMPARE(id->text(), expected);
        // The store has followed the typing although the box was never left.
        QCOMPARE(QString::fromStdString(f.store().general.idString), expected);

        f.get<QTabWidget>("SSTab_Main")->setCurrentIndex(ui::MainWindow::EventControlTab);
        auto* enable = f.get<QCheckBox>("CheckInitEE(0)");
        QStyleOptionButton option;
        option.initFrom(enable);
        // A check box reacts to clicks within this rectangle, which the style determines. The
        // middle of the widget, where QTest clicks by default, can lie outside it when the widget
        // is wider than its text.
        const QPoint hit = enable->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, enable).center();
        QSignalSpy clicked(enable, &QCheckBox::clicked);
        int clicks = 0;
        QTimer clicker;
        clicker.setInterval(2);
        QObject::connect(&clicker, &QTimer::timeout, &clicker, [&] {
            QTest::mouseClick(enable, Qt::LeftButton, {}, hit);
            // The number is odd on purpose of the state check: 251 toggles of an unticked box
            // leave it ticked, so a single lost click would show in the state as well as in the
            // count.
            if (++clicks == 251) clicker.stop();
        });
        clicker.start();
        QTRY_COMPARE_WITH_TIMEOUT(clicks, 251, 20000);
        // clicks counts what was sent and the spy what the box took; both have to reach 251.
        QCOMPARE(clicked.count(), 251);
        QVERIFY(enable->isChecked());
        QVERIFY(f.events().initEnable(0));
    }

    // The busy strip counts the input held back; Cancel drops it with the job.
    void cancel_dropsTheHeldBackInput() {
        WindowFixture f("");
        f.w().activateWindow();
        auto* bd = f.get<QCheckBox>("CheckTarvexBD");
        QVERIFY(bd->isChecked());
        QSemaphore release;
        const auto unblock = qScopeGuard([&] { release.release(); });  // a failed check must not hang the board
        f.w().runBoardJob([&release](BoardContext&) { release.acquire(); });
        // The point lies near the left edge at half height, on the tick box and not in the empty
        // space to the right of the text.
        QTest::mouseClick(bd, Qt::LeftButton, {}, QPoint(8, bd->height() / 2));
        QCOMPARE(f.w().waitingInputs(), 1);
        QCOMPARE(f.get<QLabel>("LabelWaiting")->text(), QString("1 input waiting"));
        // Cancel itself is not held back: it acts while the job still blocks the board thread, and
        // the count drops to 0 before the semaphore is released.
        f.click("CommandCancel");
        QCOMPARE(f.w().waitingInputs(), 0);
        release.release();
        QVERIFY(f.waitIdle());
        // Checked after the job has ended, when held-back input would have been carried out: the
        // box is still ticked and the link still bidirectional, so the click was dropped and not
        // just delayed.
        QVERIFY(bd->isChecked());
        QVERIFY(f.board().link.state().bidirectional());
    }
};

// QTEST_MAIN supplies main() and creates the application object before the tests, since no widget
// can exist without one.
QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
