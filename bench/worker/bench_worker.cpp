// Figures for the board thread as the window uses it: a paced Read All runs
// as a job on the board thread while a 10 ms timer ticks on the GUI thread
// (the largest gap between two ticks is what the window's user would feel),
// and how long a cancel takes to end the job on a healthy line and against a
// silent board. Prints figures; asserts nothing.
//
//   bench_worker [--baud 9600|19200|38400]
#include "BoardContext.h"
#include "BoardWorker.h"
#include "FullBoard.h"
#include "OperationMeter.h"
#include "ProgramRig.h"
#include "SerialPortSource.h"
#include "WholeBoard.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tarvex;
using Steady = std::chrono::steady_clock;

namespace {

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The board and the thread that works on it. Members are destroyed in reverse order, so worker,
// declared last, goes before the board, prompts and progress its jobs use.
struct Rig {
    QObject guiObject;
    bench::CountingPrompts shown;
    GuiThreadPrompts prompts{shown, &guiObject};
    SteadyClock clock;
    Progress progress;
    SerialPortSource serial;
    BoardContext board{clock, prompts, progress};
    BoardWorker worker;

    Rig() { board.setup.addPortSource(serial); }
    ~Rig() {
        // The port is closed by a job on the board thread; the worker still exists while this body
        // runs.
        run([this] { board.setup.closePort(); });
    }
    // Posts the job and turns this thread's event loop until the completion callback has set done,
    // so timers here keep firing meanwhile. It must not return earlier: the callback, and usually
    // the job too, refer to locals on the stack.
    template <typename Job>
    void run(Job job) {
        bool done = false;
        worker.post(job, [&done] { done = true; });
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // rateIndex is a position in kBitRates, not a baud figure. The rate is chosen before the path,
    // and ok reports the path alone.
    bool open(const QString& path, int rateIndex) {
        bool ok = false;
        run([&] {
            board.setup.chooseBitRate(rateIndex);
            ok = board.setup.choosePath(path.toStdString());
        });
        return ok;
    }
};

// Read All on the board thread while a 10 ms timer ticks here.
void readAllWithTicks(Rig& rig) {
    QTimer timer;
    timer.setInterval(10);
    timer.setTimerType(Qt::PreciseTimer);
    Steady::time_point last = Steady::now();
    Steady::duration largest{};
    long ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Steady::now();
        // The first tick only sets last, so the start-up delay is not counted as a gap. Ticks at
        // 10, 20 and 41 ms give gaps of 10 and 21 ms, and 21 is reported.
        if (ticks > 0) largest = std::max(largest, now - last);
        last = now;
        ++ticks;
    });
    Outcome outcome = Outcome::Failed;
    const auto start = Steady::now();
    timer.start();
    last = Steady::now();
    rig.run([&] { outcome = readAll(rig.board.session); });
    timer.stop();
    std::printf("Read All on the board thread: %s in %.1f s\n", succeeded(outcome) ? "done" : "NOT done",
                ms(Steady::now() - start) / 1000);
    std::printf("GUI timer (10 ms): %ld ticks, largest gap between two ticks %.1f ms (target under 20 ms)\n", ticks,
                ms(largest));
}

// Starts Read All, requests the cancel after `after`, and says how long the
// job took from the request to its end.
void cancelLatency(Rig& rig, const char* what, std::chrono::milliseconds after, const char* target) {
    // Written on the board thread and read here, hence atomic. It holds the clock's raw tick
    // count, turned back into a time point below.
    std::atomic<Steady::rep> endedAt{0};
    // Starts as Done, so only a job that really returned Cancelled is printed as cancelled.
    Outcome outcome = Outcome::Done;
    bool done = false;
    rig.progress.reset();
    rig.worker.post(
        [&] {
            outcome = readAll(rig.board.session);
            endedAt = Steady::now().time_since_epoch().count();
        },
        [&] { done = true; });
    // Turns the event loop instead of sleeping, so whatever the job sends to this thread is still
    // handled before the cancel.
    const auto until = Steady::now() + after;
    while (Steady::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto requested = Steady::now();
    rig.progress.requestCancel();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Separates the job's own end from the moment this thread learns of it. With a request at 1000
    // ms, an end at 1040 and done seen at 1043, the line shows 40.0 and 43.0 ms. A job that ended
    // before the request gives a negative first figure.
    const auto jobEnded = Steady::time_point(Steady::duration(endedAt.load()));
    const auto shownHere = Steady::now();
    std::printf("Cancel, %s: the job ended %s %.1f ms after the request, its end reached the GUI thread after "
                "%.1f ms (target %s)\n",
                what, outcome == Outcome::Cancelled ? "cancelled" : "NOT cancelled", ms(jobEnded - requested),
                ms(shownHere - requested), target);
    // The rig's single Progress serves the next job too, so it is left reset.
    rig.progress.reset();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int baud = 38400;
    // Stops one short of the last argument so that argv[i + 1] exists; a trailing --baud without a
    // value is ignored, and the last of several wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--baud") == 0) baud = std::atoi(argv[i + 1]);
    // Rig::open takes an index, so the baud is looked up; reaching the table's size means it was
    // not found.
    int rate = 0;
    while (rate < int(kBitRates.size()) && kBitRates[std::size_t(rate)].baud != baud) ++rate;
    if (rate == int(kBitRates.size())) {
        std::fprintf(stderr, "bench_worker: --baud takes 9600, 19200 or 38400\n");
        return 2;
    }
    const QStringList paced{"--pace", "--baud", QString::number(baud)};
    // Declared before the simulators, so the directory holding their links outlives them.
    QTemporaryDir dir;
    test::SimBoardProcess healthy(TARVEX_SIM_PROGRAM, dir.path() + "/healthy", paced + QStringList{"--factory"});
    test::SimBoardProcess silent(TARVEX_SIM_PROGRAM, dir.path() + "/silent", paced + QStringList{"--fault", "silent"});
    if (!healthy.ready || !silent.ready) {
        std::fprintf(stderr, "bench_worker: tarvex-sim did not start\n");
        return 1;
    }
    std::printf("tarvex-sim --pace at %d baud, every pin with 4 aspects of 9 steps\n", baud);

    Rig rig;
    if (!rig.open(dir.path() + "/healthy", rate)) {
        std::fprintf(stderr, "bench_worker: cannot open the board's pty\n");
        return 1;
    }
    const bench::FullBoard full = bench::makeFullBoard();
    // Set from this thread, which is fine because run() has returned and no job is using the
    // board.
    rig.board.store = full.store;
    rig.board.events.setEnableMap(full.enableMap);
    Outcome written = Outcome::Failed;
    const auto start = Steady::now();
    // Fills the simulated board first, so the reads below carry 32 x 4 x 9 = 1152 steps, and the
    // cancel after one second is meant to land mid-read.
    rig.run([&] { written = writeAll(rig.board.session); });
    std::printf("Write All on the board thread: %s in %.1f s\n", succeeded(written) ? "done" : "NOT done",
                ms(Steady::now() - start) / 1000);

    readAllWithTicks(rig);
    cancelLatency(rig, "healthy line", std::chrono::milliseconds(1000), "100 ms");

    // The same rig moves to the silent simulator, so this comes after all runs that need replies.
    if (!rig.open(dir.path() + "/silent", rate)) {
        std::fprintf(stderr, "bench_worker: cannot open the silent board's pty\n");
        return 1;
    }
    cancelLatency(rig, "silent board", std::chrono::milliseconds(500), "150 ms");
    if (rig.shown.count > 0) std::printf("(%d messages were shown; see above)\n", rig.shown.count);
    // Poor figures or a failed operation still exit with 0; only bad arguments or a failed set-up
    // do not.
    return 0;
}
