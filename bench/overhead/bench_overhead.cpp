// Write All, Read All and Verify All of a full board against the in-process
// simulated board without pacing: what the tool's own code costs per
// exchange, with no serial line in the way. Figures, no pass/fail.
//
//   bench_overhead [ROUNDS]      (default 20; figures are per round)

#include "FullBoard.h"
#include "OperationMeter.h"

#include "BoardSession.h"
#include "EventControlModel.h"
#include "Link.h"
#include "SimulatedBoardPort.h"
#include "Verification.h"
#include "WholeBoard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace tarvex;
using namespace tarvex::bench;

namespace {

// Runs write, read and verify in turn for each round, on one simulated board that lives through
// the whole run, and keeps the fastest round of each operation. The counting port sits between
// Link and board, and measure() takes the figures around each call. The store is set afresh before
// each operation, so that none of them works on what the one before left there.
struct Best {
    Figures f;
    bool any = false;
    void take(const Figures& g) {
        // The whole record is replaced, so the CPU time and byte counts printed belong to the same
        // round as the best wall time.
        if (!any || g.wallSeconds < f.wallSeconds) f = g;
        any = true;
    }
};

void printRow(const char* name, const Figures& f, int rounds, bool allOk) {
    // Rates are per exchange: 400 exchanges in 8 ms of wall time give 50000 a second, and 6 ms of
    // CPU for them gives 15 us each.
    std::printf("%-10s %9ld %9ld %9ld %10.2f %12.0f %10.2f %9.2f%s\n", name, f.exchanges, f.bytesOut, f.bytesIn,
                f.wallSeconds * 1e3, double(f.exchanges) / f.wallSeconds, f.threadCpuSeconds * 1e3,
                1e6 * f.threadCpuSeconds / double(f.exchanges), allOk ? "" : "  FAILED");
    (void)rounds;
}

}  // namespace

int main(int argc, char** argv) {
    // At least one round, so that each Best holds a real measurement when it is printed.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const FullBoard full = makeFullBoard();

    // A steady clock: the simulated board answers at once, nothing waits.
    SteadyClock clock;
    sim::SimulatedBoardPort board(clock);
    CountingPort port(board);
    ConfigurationStore store = full.store;
    CountingPrompts prompts;
    Link link(store, clock, prompts);
    link.setPort(&port);
    EventControlModel page(store);
    BoardSession session{link, page, nullptr, nullptr, {}};

    Best write, read, verify;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        // Assigned into the same object, because the link and the page were built on this store.
        store = full.store;
        page.setEnableMap(full.enableMap);
        const Figures w = measure(port, [&] { return succeeded(writeAll(session)); });
        // Removes the content just written, so that the comparison after Read All shows what came
        // back from the board.
        initialiseStore(store);
        const Figures rd = measure(port, [&] {
            link.state().setBidirectional(true);
            return succeeded(readAll(session));
        });
        ok = ok && w.ok && rd.ok && sameBoardContent(store, full.store) && page.enableMap() == full.enableMap;
        // Verify All gets the reference content again, whatever Read All left in the store.
        store = full.store;
        VerificationReport report;
        const Figures v = measure(port, [&] { return succeeded(runVerifyAll(session, report)); });
        // A single prompt in any round marks the run as failed, since the count is never reset.
        ok = ok && v.ok && prompts.count == 0;
        write.take(w);
        read.take(rd);
        verify.take(v);
    }

    std::printf("bench_overhead: full board (32 pins x 4 aspects x 9 steps, event actions, general settings)\n"
                "against the in-process simulated board, no pacing; best of %d rounds; cpu = this thread;\n"
                "%u hardware threads\n\n",
                rounds, std::thread::hardware_concurrency());
    std::printf("%-10s %9s %9s %9s %10s %12s %10s %9s\n", "operation", "exchanges", "bytes_out", "bytes_in", "wall_ms",
                "exchanges/s", "cpu_ms", "cpu_us/ex");
    // The flag covers the whole run, so one failed operation marks all three rows.
    printRow("Write All", write.f, rounds, ok);
    printRow("Read All", read.f, rounds, ok);
    printRow("Verify All", verify.f, rounds, ok);
    std::printf("\n%s\n", ok ? "all operations succeeded, read-back identical, verify OK" : "SOMETHING FAILED");
    return ok ? 0 : 1;
}
