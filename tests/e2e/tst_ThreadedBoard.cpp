// The board as the window runs it: every call that touches the port is a job
// on the board thread, through the QSerialPort adapter and a pty to
// tarvex-sim pacing its bytes; questions are answered on this (the GUI)
// thread; any Qt warning fails the test.
#include "BoardContext.h"
#include "BoardWorker.h"
#include "GeneralTransactions.h"
#include "OutcomeText.h"
#include "ProgramRig.h"
#include "RecordingPrompts.h"
#include "SerialPortSource.h"
#include "WholeBoard.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Qt's messages, caught while a test runs.
std::mutex g_qtMutex;
// Guarded by g_qtMutex, since Qt calls the handler on whichever thread logs, and the board thread
// can log while the GUI thread waits.
QStringList g_qtMessages;
// Debug and info messages are dropped before the lock is taken; warnings and everything more
// severe are kept, and cleanup() fails the test if one is there.
void catchQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    std::lock_guard lock(g_qtMutex);
    g_qtMessages << text;
}

// The serial port of the source, watched: every write the tool makes is
// counted, and one made while a cancel was already requested is noted.
class WatchedPort final : public BytePort {
public:
    // Owns the wrapped port but only refers to the progress and the two counters, so those must
    // outlive it. ThreadedTool sees to that by closing the port before its members go.
    WatchedPort(std::unique_ptr<BytePort> port, const Progress& progress, std::atomic<int>& writes,
                std::atomic<int>& writesAfterCancel)
        : m_port(std::move(port)), m_progress(progress), m_writes(writes), m_afterCancel(writesAfterCancel) {}
    bool isOpen() const override { return m_port->isOpen(); }
    void close() override { m_port->close(); }
    bool write(std::span<const uint8_t> bytes) override {
        // The cancel flag is looked at before the bytes go out, so a cancel that arrives during a
        // write does not count against that write. The total rises before the write too, so a
        // waiting test sees a write as it starts.
        if (m_progress.cancelRequested()) ++m_afterCancel;
        ++m_writes;
        return m_port->write(bytes);
    }
    std::size_t bytesWaiting() override { return m_port->bytesWaiting(); }
    std::optional<uint8_t> readByte() override { return m_port->readByte(); }
    void discardInput() override { m_port->discardInput(); }
    bool waitForBytes(TimePoint deadline) override { return m_port->waitForBytes(deadline); }
    bool waitForByteCount(TimePoint deadline, std::size_t count) override {
        return m_port->waitForByteCount(deadline, count);
    }
    std::string lastError() const override { return m_port->lastError(); }
    bool usableOnThisThread() const override { return m_port->usableOnThisThread(); }

private:
    std::unique_ptr<BytePort> m_port;
    const Progress& m_progress;
    std::atomic<int>& m_writes;
    std::atomic<int>& m_afterCancel;
};

class WatchedSerialSource final : public PortSource {
public:
    WatchedSerialSource(const Progress& progress) : m_progress(progress) {}
    std::vector<PortEntry> listPorts() override { return {}; }
    bool acceptsTypedPath() const override { return true; }
    std::unique_ptr<BytePort> open(const std::string& path, int baud, std::string& error) override {
        // Set on the calling thread before the open is tried, so it is recorded even when the open
        // fails. It is a plain pointer: read it only after the job that opened the port has
        // finished.
        openedOn = QThread::currentThread();
        auto port = m_serial.open(path, baud, error);
        if (!port) return nullptr;
        return std::make_unique<WatchedPort>(std::move(port), m_progress, writes, writesAfterCancel);
    }
    // The counters live in the source and not in the port, so the GUI thread can read them while
    // the board thread owns the port. They are atomic for the same reason.
    std::atomic<int> writes{0};
    std::atomic<int> writesAfterCancel{0};
    QThread* openedOn = nullptr;

private:
    SerialPortSource m_serial;
    const Progress& m_progress;
};

// Records the thread of every question.
class GuiPrompts : public RecordingPrompts {
public:
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon icon) override {
        askedOn.push_back(QThread::currentThread());
        return RecordingPrompts::ask(text, buttons, icon);
    }
    std::vector<QThread*> askedOn;
};

struct CountingProgress : Progress {
    std::atomic<int> reports{0};
    void report(int, int, const std::string&) override { ++reports; }
};

// One tool: board thread, prompts through the GUI thread, a board context
// whose port is opened by a job.
struct ThreadedTool {
    // Declaration order matters: prompts refers to gui and guiObject, source to progress, and
    // board to clock, prompts and progress. The worker comes last and so is destroyed first, while
    // everything its jobs refer to still exists.
    QObject guiObject;
    GuiPrompts gui;
    GuiThreadPrompts prompts{gui, &guiObject};
    SteadyClock clock;
    CountingProgress progress;
    WatchedSerialSource source{progress};
    BoardContext board{clock, prompts, progress};
    BoardWorker worker;

    // Only registers the source; no port is open until a job chooses a path.
    ThreadedTool() { board.setup.addPortSource(source); }
    ~ThreadedTool() {
        // The port goes on the thread it belongs to.
        run([this] { board.setup.closePort(); });
    }

    // Runs job on the board thread and waits (turning this thread's events)
    // until its finished callback ran here.
    template <typename Job>
    bool run(Job job, int boundMs = 60000) {
        // A plain bool is enough because the finished callback runs on this thread, from the
        // events that qWaitFor turns. A blocking wait here would also starve a job that is waiting
        // for an answer to a question.
        bool done = false;
        worker.post(job, [&done] { done = true; });
        return QTest::qWaitFor([&] { return done; }, boundMs);
    }
    // An empty result means the job did not finish within the bound, which a comparison with an
    // expected outcome then reports as a failure.
    std::optional<Outcome> runOutcome(Outcome (*op)(BoardSession&)) {
        std::optional<Outcome> o;
        if (!run([&] { o = op(board.session); })) return std::nullopt;
        return o;
    }
};

}  // namespace

class TestThreadedBoard : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;

    // Gives a new path at every call (board1, then board2), so a test must call it once and keep
    // the result for both the simulator and the tool.
    QString link() { return m_dir.path() + QString("/board%1").arg(++m_case); }

private slots:
    void init() {
        std::lock_guard lock(g_qtMutex);
        g_qtMessages.clear();
        qInstallMessageHandler(catchQtMessage);
    }
    void cleanup() {
        // By now the test's local tool has been destroyed, so warnings raised while closing the
        // port are counted as well.
        qInstallMessageHandler(nullptr);
        std::lock_guard lock(g_qtMutex);
        QVERIFY2(g_qtMessages.isEmpty(), qPrintable(g_qtMessages.join("\n")));
    }

    void readAllAndWriteAll_onTheBoardThread_eraseAskedOnTheGuiThread() {
        const QString path = link();
        SimBoardProcess sim(TARVEX_SIM_PROGRAM, path, {"--factory", "--pace", "--baud", "38400"});
        QVERIFY(sim.ready);
        // Declared after the simulator and therefore destroyed before it: the port is closed while
        // the board process still runs.
        ThreadedTool t;
        bool opened = false;
        QVERIFY(t.run([&] {
            t.board.setup.chooseBitRate(2);
            opened = t.board.setup.choosePath(path.toStdString());
        }));
        QVERIFY2(opened, t.gui.texts().empty() ? "" : t.gui.texts().back().c_str());
        QCOMPARE(t.source.openedOn, t.worker.boardThread());

        // The store is touched directly from this thread, which is sound only between jobs. One
        // value each in the general settings, a pin and the event control has to survive the round
        // trip.
        t.board.store.general.idString = "Threaded";
        t.board.store.pins[4].aspectConfig = 1;
        t.board.store.eventControl[2].eventOn[1] = 7;
        QCOMPARE(t.runOutcome(writeAll), std::optional<Outcome>(Outcome::Done));

        // Other values replace the three written ones, so the comparisons after Read All can pass
        // only with what came back from the board.
        t.board.store.general.idString.clear();
        t.board.store.pins[4].aspectConfig = 0;
        t.board.store.eventControl[2].eventOn[1] = -1;
        // Emptied so that the GeneralPage refresh found below must come from this Read All.
        t.board.session.refreshes.clear();
        QCOMPARE(t.runOutcome(readAll), std::optional<Outcome>(Outcome::Done));
        QCOMPARE(t.board.store.general.idString, std::string("Threaded"));
        QCOMPARE(int(t.board.store.pins[4].aspectConfig), 1);
        QCOMPARE(int(t.board.store.eventControl[2].eventOn[1]), 7);
        QVERIFY(t.board.session.refreshes.contains(Refresh::GeneralPage));
        QVERIFY(t.gui.entries.empty());

        // Erase: both questions come to this thread while the job waits.
        t.gui.answers = {PromptAnswer::Ok, PromptAnswer::Cancel};
        // The first question gets Ok and the second Cancel, yet the outcome is Done: the second
        // answer does not call off the erase.
        QCOMPARE(t.runOutcome(eraseConfiguration), std::optional<Outcome>(Outcome::Done));
        QCOMPARE(t.gui.askedOn, (std::vector<QThread*>{QThread::currentThread(), QThread::currentThread()}));
        // Asks the board again, so the check below rests on its memory and not on what the erase
        // left in the store.
        QCOMPARE(t.runOutcome(readIdString), std::optional<Outcome>(Outcome::Done));
        QVERIFY(t.board.store.general.idString != "Threaded");
    }

    void cancel_endsTheJobCancelledWithNoExchangeAfterIt_data() {
        QTest::addColumn<QStringList>("boardArgs");
        QTest::addColumn<int>("writesBeforeCancel");
        // Thirty writes put the cancel amid running exchanges; with the silent board one write is
        // enough, as the read is then waiting for a reply that never comes.
        QTest::newRow("healthy line") << QStringList{"--pace", "--baud", "38400"} << 30;
        QTest::newRow("silent board") << QStringList{"--pace", "--baud", "38400", "--fault", "silent"} << 1;
    }
    void cancel_endsTheJobCancelledWithNoExchangeAfterIt() {
        QFETCH(QStringList, boardArgs);
        QFETCH(int, writesBeforeCancel);
        const QString path = link();
        SimBoardProcess sim(TARVEX_SIM_PROGRAM, path, boardArgs);
        QVERIFY(sim.ready);
        ThreadedTool t;
        bool opened = false;
        QVERIFY(t.run([&] {
            t.board.setup.chooseBitRate(2);
            opened = t.board.setup.choosePath(path.toStdString());
        }));
        QVERIFY(opened);

        std::optional<Outcome> outcome;
        bool done = false;
        // Posted directly and not through run(), which would return only after the job had ended;
        // this thread must be free to cancel it midway.
        t.worker.post([&] { outcome = readAll(t.board.session); }, [&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return t.source.writes >= writesBeforeCancel; }, 20000));
        t.progress.requestCancel();
        QVERIFY(QTest::qWaitFor([&] { return done; }, 20000));
        QCOMPARE(outcome, std::optional<Outcome>(Outcome::Cancelled));
        QCOMPARE(t.source.writesAfterCancel.load(), 0);
        // Exactly one message: on the silent board the cancel must not be accompanied by a
        // no-response message.
        QCOMPARE(t.gui.texts(), std::vector<std::string>{kOperationCancelled});
        QVERIFY(t.board.link.state().bidirectional());  // the silent board was not blamed
        // Withdraws the request before the tool's destructor posts its closing job.
        t.progress.reset();
    }
};

// No window is needed, but the application object is: its event handling on this thread delivers
// finished callbacks and questions.
QTEST_GUILESS_MAIN(TestThreadedBoard)
#include "tst_ThreadedBoard.moc"
