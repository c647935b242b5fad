// From a one-step edit to its acknowledged write: Write Changes of a full
// board that the tool wrote whole before, through the QSerialPort adapter and
// a pseudo-terminal to tarvex-sim pacing the line like a real one. Prints the
// Write All time beside it. Figures, no pass/fail.
//
//   bench_changes [BAUD]      (default 19200)

#include "FullBoard.h"
#include "OperationMeter.h"

#include "BoardImage.h"
#include "BoardSession.h"
#include "EventControlModel.h"
#include "Link.h"
#include "SerialBytePort.h"
#include "WholeBoard.h"
#include "WriteChanges.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tarvex;
using namespace tarvex::bench;

namespace {

// Starts the simulator as a child process and puts a counting port between the serial adapter and
// the Link, so that requests are counted outside the code being timed. Write All has to come
// first, because the later edits are measured as changes to a board already written whole. Each
// edit is then timed, counted and checked for sync, and the results gather in one flag that
// decides the exit status.
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? std::atoi(argv[1]) : 19200;
    // An odd count gives a true median: of 9 sorted values the one at index 4 has four on either
    // side.
    constexpr int kEdits = 9;

    // Declared before the process and so destroyed after it; the link and the frame log both live
    // in this directory.
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("board");
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(TARVEX_SIM_PROGRAM, {"--link", linkPath, "--factory", "--pace", "--baud", QString::number(baud), "--log",
                                   dir.filePath("frames.log")});
    // The link is opened only after the READY line has come. No output within five seconds, or
    // another first line, ends the run.
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000) || !sim.readLine().startsWith("READY ")) {
        std::fprintf(stderr, "tarvex-sim did not start\n");
        return 1;
    }
    std::string error;
    auto serial = SerialBytePort::open(linkPath.toStdString(), baud, error);
    if (!serial) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(linkPath), error.c_str());
        return 1;
    }
    CountingPort port(*serial);
    const FullBoard full = makeFullBoard();
    ConfigurationStore store = full.store;
    SteadyClock clock;
    CountingPrompts prompts;
    Link link(store, clock, prompts);
    link.setPort(&port);
    EventControlModel page(store);
    page.setEnableMap(full.enableMap);
    BoardImage image;
    BoardSession session{link, page, nullptr, nullptr, {}};
    session.image = &image;

    std::printf("bench_changes: full board (32 pins x 4 aspects x 9 steps, event actions, general settings),\n"
                "SerialBytePort and a pty to tarvex-sim --pace at %d baud (odd parity, 11 bits a byte)\n\n",
                baud);
    auto t0 = std::chrono::steady_clock::now();
    // The counter runs on across operations, so requests are taken as the difference from a value
    // noted beforehand.
    const long before = port.counts.writes;
    const Outcome all = writeAll(session);
    const double writeAllSeconds = secondsSince(t0);
    std::printf("Write All:                 %8.1f ms, %ld requests, %s, then %s\n", writeAllSeconds * 1e3,
                port.counts.writes - before, succeeded(all) ? "acknowledged" : "NOT acknowledged",
                boardSyncLabel(boardSyncStatus(session)).c_str());

    // One step edit after another, each on another pin, each written at once.
    std::vector<double> times;
    bool ok = succeeded(all);
    for (int i = 0; i < kEdits; ++i) {
        // With the 32 pins named in the heading, i = 0 to 8 picks pins 0, 3, 6 and so on up to 24,
        // so no pin is edited twice.
        AspectStep& step = store.pins[std::size_t(3 * i % kPinCount)].aspects[1].steps[2];
        t0 = std::chrono::steady_clock::now();
        // The result differs from the old value in every case (41 becomes 42, 99 becomes 0), so
        // there is a real change to send.
        step.par3 = uint8_t((step.par3 + 1) % 100);
        const long sent = port.counts.writes;
        const Outcome o = writeChanges(session);
        // Taken before the sync check, whose cost therefore stays out of the figure; the edit
        // itself is inside it.
        times.push_back(secondsSince(t0));
        const BoardSyncStatus after = boardSyncStatus(session);
        // One failure keeps the flag false for good, but the remaining edits still run and are
        // timed.
        ok = ok && succeeded(o) && port.counts.writes - sent == 1 && after.state == BoardSync::InSync;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("one-step edit to its acknowledged write (Write Changes, %d edits):\n", kEdits);
    std::printf("                  median   %8.1f ms   min %.1f ms   max %.1f ms   (target under 100 ms)\n",
                sorted[sorted.size() / 2] * 1e3, sorted.front() * 1e3, sorted.back() * 1e3);
    // What Write Changes costs before it sends anything: the plan and the comparison.
    t0 = std::chrono::steady_clock::now();
    const BoardSyncStatus status = boardSyncStatus(session);
    std::printf("board state label alone:   %8.2f ms (\"%s\")\n", secondsSince(t0) * 1e3,
                boardSyncLabel(status).c_str());
    // Both values are in seconds: a Write All of 12 s against a median of 0.04 s would print 300
    // x.
    std::printf("Write All / one-step Write Changes: %.0f x\n", writeAllSeconds / sorted[sorted.size() / 2]);
    std::printf("%s\n", ok && prompts.count == 0 ? "each Write Changes sent one request and ended in sync"
                                                 : "SOMETHING FAILED");
    // The port is closed while the simulator still holds the other end; only then is the process
    // asked to stop.
    serial->close();
    sim.terminate();
    sim.waitForFinished(5000);
    return ok ? 0 : 1;
}
