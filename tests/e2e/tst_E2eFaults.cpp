// Whole-board operations while the line misbehaves: a reply dropped, a check
// byte corrupted, noise between frames, the other sequence bit, a stale
// reply, a board that falls silent half-way, the line gone half-way. Every
// case runs through the real serial adapter and a pseudo-terminal to
// tarvex-sim: as tarvexctl (exit status, messages, the output file, the
// board's memory) and in this process (what the store holds afterwards).
// By default a bad reply is asked for again; the rows that show a single bad
// reply failing the operation send every request once (--no-retry,
// Link::setRetries(0)).

#include "ConfigurationStore.h"
#include "DemoBoard.h"
#include "EventControlModel.h"
#include "Link.h"
#include "LinkMessages.h"
#include "LiveControl.h"
#include "GeneralTransactions.h"
#include "ProgramRig.h"
#include "OutcomeText.h"
#include "RecordingPrompts.h"
#include "SerialBytePort.h"
#include "SimulatedBoardPort.h"
#include "Verification.h"
#include "WholeBoard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

using namespace tarvex;

namespace {

// Bounds that only a hang exceeds; they are not speed targets. A write that
// loses its acknowledgements goes on unconfirmed with a 100 ms pause after
// each message, hence the longer bound.
constexpr int kReadBoundMs = 30000;
constexpr int kWriteBoundMs = 90000;

// Replies of a whole-board run against tarvex-sim, for placing faults
// half-way: Read All of the demo board 349, Write All of the demo file 348,
// Verify All of the factory file on a factory board 204.
constexpr int kHalfRead = 150;
constexpr int kHalfWrite = 174;
constexpr int kHalfVerify = 120;
// Near the end of Write All, so that the unconfirmed rest stays short.
constexpr int kLateWrite = 340;

using Run = test::ProgramRun;

Run tarvexctl(const QStringList& args, int boundMs) { return test::runProgram(TARVEXCTL_PROGRAM, args, boundMs); }
QByteArray contents(const QString& path) { return test::fileContents(path); }
bool writeFile(const QString& path, const QByteArray& data) { return test::writeFileContents(path, data); }

struct SimBoard : test::SimBoardProcess {
    SimBoard(const QString& link, const QStringList& extra) : SimBoardProcess(TARVEX_SIM_PROGRAM, link, extra) {}
};

QStringList faultArgs(const QString& fault) {
    return fault.isEmpty() ? QStringList{} : QStringList{"--fault", fault};
}

// The tool's link and operations in this process, on the serial adapter.
struct SerialRig {
    explicit SerialRig(const QString& path) {
        initialiseStore(store);
        port = SerialBytePort::open(path.toStdString(), 19200, error);
        if (port) link.setPort(port.get());
    }
    std::vector<std::string> texts() const { return prompts.texts(); }
    std::string joinedTexts() const {
        std::string all;
        for (const auto& t : prompts.texts()) all += t + "\n";
        return all;
    }

    ConfigurationStore store;
    SteadyClock clock;
    test::RecordingPrompts prompts;
    std::string error;
    std::unique_ptr<SerialBytePort> port;
    Link link{store, clock, prompts};
    EventControlModel page{store};
    BoardSession session{link, page, nullptr, nullptr, {}};
};

// What the demo board holds, read through the in-process simulated board.
struct DemoReference {
    ConfigurationStore store;
    wire::EnableMap enableMap{};
    bool ok = false;
};

DemoReference readDemoBoard() {
    DemoReference ref;
    initialiseStore(ref.store);
    FakeClock clock;
    test::RecordingPrompts prompts;
    sim::SimulatedBoardPort port(clock, sim::LineConfig{}, sim::demoBoardMemory());
    Link link(ref.store, clock, prompts);
    link.setPort(&port);
    EventControlModel page(ref.store);
    BoardSession s{link, page, nullptr, nullptr, {}};
    ref.ok = succeeded(readAll(s)) && prompts.entries.empty();
    ref.enableMap = page.enableMap();
    return ref;
}

// Kills the board when the operation reaches the given pin.
struct KillAtPin : Progress {
    KillAtPin(SimBoard& board, const ConfigurationStore& store, int pin)
        : board(board), label("Pin " + std::to_string(pin + store.numberingBase)) {}
    void report(int, int, const std::string& what) override {
        if (what == label && !killed) {
            board.kill();
            killed = true;
        }
    }
    SimBoard& board;
    std::string label;
    bool killed = false;
};

// The first message must be the link's own, in full where it is fixed.
bool isExpectedMessage(const std::string& text, const QString& expected) {
    const std::string e = expected.toStdString();
    if (e == linkmsg::kNoResponse) return text == e;
    return text.rfind(e, 0) == 0;
}

}  // namespace

class TestE2eFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_demo = readDemoBoard();
        QVERIFY(m_demo.ok);
        initialiseStore(m_initial);

        Run demo = tarvexctl({"--port", "sim", "--quiet", "read-all", path("demo.dat")}, kReadBoundMs);
        QVERIFY2(demo.status == 0, qPrintable(demo.err));
        SimBoard factory(path("factory-board"), {"--factory"});
        QVERIFY(factory.ready);
        Run f = tarvexctl({"--port", path("factory-board"), "--quiet", "read-all", path("factory.dat")}, kReadBoundMs);
        QVERIFY2(f.status == 0, qPrintable(f.err));
        QVERIFY(contents(path("factory.dat")) != contents(path("demo.dat")));
    }

    // ------------------------------------------------------------ tarvexctl

    void tarvexctl_underFault_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");  // empty: stderr stays empty

        const QString noResponse = linkmsg::kNoResponse;
        const QString invalid = linkmsg::kInvalidResponse;
        const QString gone = linkmsg::kPortLost;
        struct Case {
            const char* name;
            QString fault;
            int status;
            QString message;
        };
        // The same seven faults for each operation, placed half-way; a write's
        // dropped or corrupted acknowledgement late, so the unconfirmed rest is short.
        const auto cases = [&](int half, int lost) {
            const auto at = [](const char* kind, int n) { return QString(kind) + QString::number(n); };
            return std::vector<Case>{
                {"dropped reply", at("drop:", lost), 1, noResponse},
                {"corrupted check byte", at("corrupt:", lost), 1, noResponse},
                {"noise between frames", at("noise:", half), 0, {}},
                {"other sequence bit", at("seq:", half), 1, invalid},
                {"stale reply", at("stale:", half), 1, invalid},
                {"falls silent half-way", at("silent:", half), 1, noResponse},
                {"line gone half-way", at("disconnect:", half), 1, gone},
            };
        };
        const auto read = cases(kHalfRead, kHalfRead);
        const auto write = cases(kHalfWrite, kLateWrite);
        const auto verify = cases(kHalfVerify, kHalfVerify);
        for (const Case& c : read)
            QTest::addRow("read-all, %s", c.name) << "read-all" << c.fault << c.status << c.message;
        for (const Case& c : write)
            QTest::addRow("write-all, %s", c.name) << "write-all" << c.fault << c.status << c.message;
        for (const Case& c : verify)
            QTest::addRow("verify, %s", c.name) << "verify" << c.fault << c.status << c.message;
    }

    // Every request sent once. Read All saves into a file that already holds
    // an earlier configuration: it is replaced only after a complete read,
    // and nothing else is left in the folder. Write All goes to a factory
    // board; Verify All compares the factory file with a factory board.
    void tarvexctl_underFault() {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QString, message);

        const QString folder = path(QString("case%1").arg(++m_case));
        QVERIFY(QDir().mkpath(folder));
        const QString board = folder + "/board";
        const bool read = command == "read-all";
        SimBoard sim(board, (read ? QStringList{} : QStringList{"--factory"}) + faultArgs(fault));
        QVERIFY(sim.ready);

        const QString out = folder + "/out.dat";
        const QByteArray previous = contents(path("factory.dat"));
        QStringList args{"--quiet", "--no-retry", "--port", board, command};
        if (read) {
            QVERIFY(writeFile(out, previous));
            args << out;
        } else {
            args << path(command == "write-all" ? "demo.dat" : "factory.dat");
        }
        const Run r = tarvexctl(args, read ? kReadBoundMs : kWriteBoundMs);
        QVERIFY2(r.finished, qPrintable(r.err));
        QVERIFY2(r.status == status, qPrintable(QString("exit %1\n%2").arg(r.status).arg(r.err)));
        if (message.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.startsWith(message), qPrintable(r.err));

        if (read) {
            QCOMPARE(contents(out), status == 0 ? contents(path("demo.dat")) : previous);
            QDir dir(folder);
            QCOMPARE(dir.entryList({"*.dat*"}, QDir::Files | QDir::Hidden), QStringList{"out.dat"});
        }
        if (command == "verify") {
            QVERIFY2(r.out.endsWith(status == 0 ? "\nVerify OK\n" : "\nVerification Stopped\n"), qPrintable(r.out));
            QVERIFY2(!r.out.contains("does not compare"), qPrintable(r.out));
        }
    }

    // One bad reply is asked for again: Read All completes and saves what
    // the board holds, as a read of a clean board does.
    void tarvexctl_readAll_oneBadReplyIsAskedAgain_data() {
        QTest::addColumn<QString>("fault");
        for (const char* f : {"corrupt:5", "drop:5", "noise:5", "seq:5", "stale:5", "corrupt:200"})
            QTest::newRow(f) << QString(f);
    }
    void tarvexctl_readAll_oneBadReplyIsAskedAgain() {
        QFETCH(QString, fault);
        const QString folder = path(QString("case%1").arg(++m_case));
        QVERIFY(QDir().mkpath(folder));
        SimBoard sim(folder + "/board", faultArgs(fault));
        QVERIFY(sim.ready);
        const QString out = folder + "/out.dat";
        const Run r = tarvexctl({"--quiet", "--port", folder + "/board", "read-all", out}, kReadBoundMs);
        QVERIFY2(r.status == 0, qPrintable(QString("exit %1\n%2").arg(r.status).arg(r.err)));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(contents(out), contents(path("demo.dat")));
    }

    // A Read All that fails leaves the file as it was and says where it
    // stopped and why, after the link's own message.
    void tarvexctl_readAll_failureChangesNothingAndSaysWhere_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("firstMessage");
        QTest::addColumn<QString>("stopped");  // a pattern
        QTest::newRow("silent board") << "silent" << QString(linkmsg::kNoResponse)
                                      << "Read All stopped at General settings: No response received\\. "
                                         "Nothing was changed\\.";
        QTest::newRow("line gone half-way")
            << "disconnect:" + QString::number(kHalfRead) << QString(linkmsg::kPortLost)
            << "Read All stopped at Pin \\d+( \\(Aspect \\d+\\))?: The communications port is no longer "
               "available\\. Nothing was changed\\.";
    }
    void tarvexctl_readAll_failureChangesNothingAndSaysWhere() {
        QFETCH(QString, fault);
        QFETCH(QString, firstMessage);
        QFETCH(QString, stopped);
        const QString folder = path(QString("case%1").arg(++m_case));
        QVERIFY(QDir().mkpath(folder));
        SimBoard sim(folder + "/board", faultArgs(fault));
        QVERIFY(sim.ready);
        const QString out = folder + "/out.dat";
        const QByteArray previous = contents(path("factory.dat"));
        QVERIFY(writeFile(out, previous));
        const Run r = tarvexctl({"--quiet", "--port", folder + "/board", "read-all", out}, kReadBoundMs);
        QVERIFY2(r.status == 1, qPrintable(QString("exit %1\n%2").arg(r.status).arg(r.err)));
        QVERIFY2(r.err.startsWith(firstMessage), qPrintable(r.err));
        QVERIFY2(QRegularExpression("\n" + stopped + "\n").match(r.err).hasMatch(), qPrintable(r.err));
        QCOMPARE(contents(out), previous);
    }

    // Write All whose one acknowledgement comes corrupted completes, and the
    // board's memory ends as after a Write All on a clean line.
    void tarvexctl_writeAll_corruptedAcknowledgementIsAskedAgain() {
        const QString folder = path(QString("case%1").arg(++m_case));
        QVERIFY(QDir().mkpath(folder));
        const auto writeAllTo = [&](const QString& name, const QStringList& faults) -> QByteArray {
            const QString state = folder + "/" + name + ".state";
            {
                SimBoard sim(folder + "/" + name, QStringList{"--factory", "--state", state} + faults);
                if (!sim.ready) return "not started";
                const Run r =
                    tarvexctl({"--quiet", "--port", folder + "/" + name, "write-all", path("demo.dat")}, kWriteBoundMs);
                if (r.status != 0 || !r.err.isEmpty()) return "exit " + QByteArray::number(r.status) + ": " + r.err.toUtf8();
            }  // the board keeps its memory in the state file when it stops
            return contents(state);
        };
        const QByteArray clean = writeAllTo("clean", {});
        QVERIFY(clean.size() > 100);
        QCOMPARE(writeAllTo("noisy", faultArgs("corrupt:" + QString::number(kHalfWrite))), clean);
    }

    // A slow board: every reply 1.5 s late is still inside the reply window.
    void tarvexctl_slowBoard_lateRepliesStillCount() {
        const QString board = path("slow-board");
        SimBoard sim(board, faultArgs("slow:1500"));
        QVERIFY(sim.ready);
        const Run r = tarvexctl({"--quiet", "--port", board, "version"}, kReadBoundMs);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.out.startsWith("Firmware version: 3."), qPrintable(r.out));
    }

    // ------------------------------------------------------ in this process

    void inProcess_faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("pullCable");  // kill tarvex-sim when pin 10 starts
        QTest::addColumn<QString>("message");
        QTest::newRow("dropped reply") << "drop:" << false << QString(linkmsg::kNoResponse);
        QTest::newRow("corrupted check byte") << "corrupt:" << false << QString(linkmsg::kNoResponse);
        QTest::newRow("other sequence bit") << "seq:" << false << QString(linkmsg::kInvalidResponse);
        QTest::newRow("stale reply") << "stale:" << false << QString(linkmsg::kInvalidResponse);
        QTest::newRow("falls silent half-way") << "silent:" << false << QString(linkmsg::kNoResponse);
        QTest::newRow("line gone half-way") << "disconnect:" << false << QString(linkmsg::kPortLost);
        QTest::newRow("board process killed") << "" << true << QString(linkmsg::kPortLost);
    }

    // Read All that fails half-way changes nothing: the general settings and
    // the pins it had read are not kept. The link's message, then where the
    // read stopped. A bad reply that a repeat would mend is sent once here.
    void inProcess_readAll_changesNothing_data() { inProcess_faults_data(); }
    void inProcess_readAll_changesNothing() {
        QFETCH(QString, fault);
        QFETCH(bool, pullCable);
        QFETCH(QString, message);
        const QString board = path(QString("rboard%1").arg(++m_case));
        SimBoard sim(board, faultArgs(fault.isEmpty() ? fault : fault + QString::number(kHalfRead)));
        QVERIFY(sim.ready);
        SerialRig r(board);
        QVERIFY2(r.port, r.error.c_str());
        const bool lineBreaks = message == linkmsg::kPortLost || fault == "silent:";
        if (!lineBreaks) r.link.setRetries(0);
        KillAtPin killer(sim, r.store, 10);
        if (pullCable) r.session.progress = &killer;
        const wire::EnableMap map{true, false, true, false, false, false, false, true};
        r.page.setEnableMap(map);
        const ConfigurationStore before = r.store;

        QCOMPARE(readAll(r.session), Outcome::Failed);
        QVERIFY2(r.prompts.entries.size() == 2, r.joinedTexts().c_str());
        QVERIFY2(isExpectedMessage(r.texts()[0], message), r.texts()[0].c_str());
        const std::string stopped = r.texts()[1];
        QVERIFY2(stopped.starts_with("Read All stopped at Pin ") && stopped.ends_with(". Nothing was changed."),
                 stopped.c_str());
        if (pullCable) QVERIFY2(stopped.starts_with("Read All stopped at Pin 11"), stopped.c_str());

        QVERIFY(r.store == before);
        QVERIFY(r.page.enableMap() == map);
        if (message == linkmsg::kPortLost) QVERIFY(!r.link.portOpen());
    }

    // A command that changes the board each time is never sent twice, even
    // when its reply is lost; a read is asked again, and tarvex-sim's frame
    // log marks the repeat.
    void inProcess_lostReply_repeatsAReadNeverAToggle_data() {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("requests");
        QTest::newRow("Tarvex Toggle") << true << 1;
        QTest::newRow("version read") << false << 2;
    }
    void inProcess_lostReply_repeatsAReadNeverAToggle() {
        QFETCH(bool, toggle);
        QFETCH(int, requests);
        const QString board = path(QString("lboard%1").arg(++m_case));
        SimBoard sim(board, faultArgs("drop:1"));
        QVERIFY(sim.ready);
        SerialRig r(board);
        QVERIFY2(r.port, r.error.c_str());
        QVERIFY(r.link.state().bidirectional());
        if (toggle) {
            LiveControl live(r.link);
            live.setAspectButton(4);
            QCOMPARE(r.texts(), std::vector<std::string>{linkmsg::kNoResponse});
        } else {
            QCOMPARE(readVersion(r.session), Outcome::Done);
            QVERIFY2(r.prompts.entries.empty(), r.joinedTexts().c_str());
        }
        QStringList sent;
        for (const QString& line : QString::fromUtf8(contents(board + ".log")).split('\n'))
            if (line.startsWith("> ") && line.contains("[request]")) sent << line;
        QVERIFY2(sent.size() == requests, qPrintable(sent.join('\n')));
        QCOMPARE(sent.last().contains("(same as the request before)"), requests > 1);
    }

    // Verify All changes neither side and ends "Verification Stopped" without
    // a line of differences: the board matches, the line failed.
    void inProcess_verifyAll_changesNothing_data() { inProcess_faults_data(); }
    void inProcess_verifyAll_changesNothing() {
        QFETCH(QString, fault);
        QFETCH(bool, pullCable);
        QFETCH(QString, message);
        const QString board = path(QString("vboard%1").arg(++m_case));
        SimBoard sim(board, faultArgs(fault.isEmpty() ? fault : fault + QString::number(kHalfRead)));
        QVERIFY(sim.ready);
        SerialRig r(board);
        QVERIFY2(r.port, r.error.c_str());
        r.link.setRetries(0);
        r.store = m_demo.store;
        r.page.setEnableMap(m_demo.enableMap);
        KillAtPin killer(sim, r.store, 10);
        if (pullCable) r.session.progress = &killer;

        VerificationReport report;
        QCOMPARE(runVerifyAll(r.session, report), Outcome::Failed);
        QVERIFY2(report.text().ends_with("Verification Stopped"), report.text().c_str());
        QVERIFY2(report.text().find("does not compare") == std::string::npos, report.text().c_str());
        QVERIFY2(r.prompts.entries.size() == 1, r.joinedTexts().c_str());
        QVERIFY2(isExpectedMessage(r.texts()[0], message), r.texts()[0].c_str());
        QVERIFY(r.store == m_demo.store);
        QVERIFY(r.page.enableMap() == m_demo.enableMap);
    }

    // Write All leaves the store as it was. A stale reply costs one message,
    // not one for every exchange after it; a write stopped half-way says so.
    // Every request sent once.
    void inProcess_writeAll_leavesTheStore_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("pullCable");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Outcome>("outcome");
        // A lost acknowledgement does not stop the writes, but the run is no success.
        QTest::newRow("dropped reply") << "drop:" + QString::number(kLateWrite) << false
                                       << QString(linkmsg::kNoResponse) << Outcome::Unacknowledged;
        QTest::newRow("other sequence bit") << "seq:" + QString::number(kHalfWrite) << false
                                            << QString(linkmsg::kInvalidResponse) << Outcome::Unacknowledged;
        QTest::newRow("stale reply") << "stale:" + QString::number(kHalfWrite) << false
                                     << QString(linkmsg::kInvalidResponse) << Outcome::Unacknowledged;
        QTest::newRow("line gone half-way") << "disconnect:" + QString::number(kHalfWrite) << false
                                            << QString(linkmsg::kPortLost) << Outcome::Failed;
        QTest::newRow("board process killed") << "" << true << QString(linkmsg::kPortLost) << Outcome::Failed;
    }
    void inProcess_writeAll_leavesTheStore() {
        QFETCH(QString, fault);
        QFETCH(bool, pullCable);
        QFETCH(QString, message);
        QFETCH(Outcome, outcome);
        const QString board = path(QString("wboard%1").arg(++m_case));
        SimBoard sim(board, QStringList{"--factory"} + faultArgs(fault));
        QVERIFY(sim.ready);
        SerialRig r(board);
        QVERIFY2(r.port, r.error.c_str());
        r.link.setRetries(0);
        r.store = m_demo.store;
        r.page.setEnableMap(m_demo.enableMap);
        KillAtPin killer(sim, r.store, 10);
        if (pullCable) r.session.progress = &killer;

        QCOMPARE(writeAll(r.session), outcome);
        const bool stopped = outcome == Outcome::Failed;
        QVERIFY2(r.prompts.entries.size() == (stopped ? 2u : 1u), r.joinedTexts().c_str());
        QVERIFY2(isExpectedMessage(r.texts()[0], message), r.texts()[0].c_str());
        if (stopped)
            QVERIFY2(QRegularExpression("^The board now holds a partly written configuration \\((\\d+) of 103 items "
                                        "written, stopped at Pin \\d+\\)\\. Write it again to make it whole\\.$")
                         .match(QString::fromStdString(r.texts()[1]))
                         .hasMatch(),
                     r.texts()[1].c_str());
        QVERIFY(r.store == m_demo.store);
    }

    // After a stale reply has failed one Read All (every request sent once),
    // the next one on the same link reads the whole board.
    void inProcess_staleReply_nextReadAllSucceeds() {
        const QString board = path("stale-board");
        SimBoard sim(board, faultArgs("stale:" + QString::number(kHalfRead)));
        QVERIFY(sim.ready);
        SerialRig r(board);
        QVERIFY2(r.port, r.error.c_str());
        r.link.setRetries(0);
        QCOMPARE(readAll(r.session), Outcome::Failed);
        QVERIFY2(r.prompts.entries.size() == 2, r.joinedTexts().c_str());  // the link's, where it stopped
        r.prompts.clear();
        QCOMPARE(readAll(r.session), Outcome::Done);
        QVERIFY2(r.prompts.entries.empty(), r.joinedTexts().c_str());
        QVERIFY(r.store.pins == m_demo.store.pins);
        QVERIFY(r.store.eventControl == m_demo.store.eventControl);
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    DemoReference m_demo;
    ConfigurationStore m_initial;
    int m_case = 0;
};

QTEST_GUILESS_MAIN(TestE2eFaults)
#include "tst_E2eFaults.moc"
