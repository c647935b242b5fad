// Write All, Read All and Verify All of a full board through the QSerialPort
// adapter and a pseudo-terminal to tarvex-sim pacing the line like a real
// one (11 bit times per byte). Prints, per bit rate and operation, the
// exchanges, the bytes each way, the wire-time lower bound, the measured wall
// time and their ratio, and the tool's CPU time. Figures, no pass/fail.
//
//   bench_wire [BAUD ...]      (default 19200 38400)

#include "FullBoard.h"
#include "OperationMeter.h"

#include "BoardSession.h"
#include "EventControlModel.h"
#include "Link.h"
#include "SerialBytePort.h"
#include "Verification.h"
#include "WholeBoard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace tarvex;
using namespace tarvex::bench;

namespace {

// The simulator answers at once; its turnaround adds nothing to the bound.
constexpr double kSimTurnaroundSeconds = 0.0;
constexpr double kBitsPerByte = 11.0;  // start, 8 data, parity, stop

void printHeader() {
    std::printf("%-6s %-10s %9s %9s %9s %8s %8s %7s %8s %6s %8s %8s %7s %8s\n", "baud", "operation", "exchanges",
                "bytes_out", "bytes_in", "bound_s", "wall_s", "ratio", "cpu_ms", "cpu_%", "cpu/exch", "wakeups",
                "turn", "excess");
}

std::string micros(double seconds, bool known) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0fus", seconds * 1e6);
    return known ? text : "-";
}

void printRow(int baud, const char* name, const Figures& f) {
    const double bound =
        double(f.bytesOut + f.bytesIn) * kBitsPerByte / baud + double(f.exchanges) * kSimTurnaroundSeconds;
    const double n = double(std::max(1L, f.exchanges));
    const bool timed = f.exchangeSeconds > 0;
    std::printf("%-6d %-10s %9ld %9ld %9ld %8.3f %8.3f %7.4f %8.1f %6.2f %8s %8ld %7s %8s%s\n", baud, name,
                f.exchanges, f.bytesOut, f.bytesIn, bound, f.wallSeconds, f.wallSeconds / bound,
                f.threadCpuSeconds * 1e3, 100.0 * f.threadCpuSeconds / f.wallSeconds,
                micros(f.threadCpuSeconds / n, true).c_str(), f.waits, micros(f.turnaroundSeconds / n, timed).c_str(),
                micros((f.exchangeSeconds - bound) / n, timed).c_str(), f.ok ? "" : "  FAILED");
    std::fflush(stdout);
}

// The requests of an operation written again with plain system calls, each
// waiting for as many reply bytes as the tool read: a client with no code of
// its own between the bytes, so its wall time is the floor this pty and this
// simulator allow. None of the tool's code runs here.
Figures replayRaw(const std::string& path, const std::vector<RecordedExchange>& exchanges) {
    Figures f;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return f;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    const double thread0 = threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    f.ok = true;
    for (const RecordedExchange& e : exchanges) {
        if (::write(fd, e.request.data(), e.request.size()) != ssize_t(e.request.size())) f.ok = false;
        f.bytesOut += long(e.request.size());
        int got = 0;
        while (got < e.replyBytes) {
            pollfd p{fd, POLLIN, 0};
            ++f.waits;
            if (::poll(&p, 1, 2000) <= 0) {
                f.ok = false;
                break;
            }
            uint8_t buffer[64];
            const ssize_t n = ::read(fd, buffer, std::size_t(e.replyBytes - got));
            if (n > 0) got += int(n);
        }
        f.bytesIn += got;
        ++f.exchanges;
    }
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.threadCpuSeconds = threadCpuSeconds() - thread0;
    ::close(fd);
    return f;
}

bool runAtBaud(int baud, const FullBoard& full, std::vector<double>& processCpu) {
    QTemporaryDir dir;
    const QString linkPath = dir.filePath("board");
    QProcess sim;
    // The frame log goes to a file: an unread pipe would stall the simulator.
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(TARVEX_SIM_PROGRAM, {"--link", linkPath, "--factory", "--pace", "--baud", QString::number(baud), "--log",
                                   dir.filePath("frames.log")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000) || !sim.readLine().startsWith("READY ")) {
        std::fprintf(stderr, "tarvex-sim did not start\n");
        return false;
    }

    std::string error;
    auto serial = SerialBytePort::open(linkPath.toStdString(), baud, error);
    if (!serial) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(linkPath), error.c_str());
        return false;
    }
    CountingPort port(*serial);
    ConfigurationStore store = full.store;
    SteadyClock clock;
    CountingPrompts prompts;
    Link link(store, clock, prompts);
    link.setPort(&port);
    EventControlModel page(store);
    page.setEnableMap(full.enableMap);
    BoardSession session{link, page, nullptr, nullptr, {}};

    const Figures write = measure(port, [&] { return succeeded(writeAll(session)); });
    printRow(baud, "Write All", write);

    initialiseStore(store);
    std::vector<RecordedExchange> recorded;
    port.recording = &recorded;
    const Figures read = measure(port, [&] {
        link.state().setBidirectional(true);
        return succeeded(readAll(session));
    });
    printRow(baud, "Read All", read);
    port.recording = nullptr;
    const bool same = sameBoardContent(store, full.store) && page.enableMap() == full.enableMap;

    store = full.store;
    VerificationReport report;
    const Figures verify = measure(port, [&] { return succeeded(runVerifyAll(session, report)); });
    printRow(baud, "Verify All", verify);

    // The reads go to the same board again: the replies are the same.
    serial->close();
    const Figures raw = replayRaw(linkPath.toStdString(), recorded);
    printRow(baud, "raw replay", raw);

    processCpu.push_back(write.processCpuSeconds + read.processCpuSeconds + verify.processCpuSeconds);
    if (!same) std::printf("       the board read back differs from the board written\n");
    sim.terminate();
    sim.waitForFinished(5000);
    return write.ok && read.ok && verify.ok && raw.ok && same && prompts.count == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> bauds;
    for (int i = 1; i < argc; ++i) bauds.push_back(std::atoi(argv[i]));
    if (bauds.empty()) bauds = {19200, 38400};

    const FullBoard full = makeFullBoard();
    std::printf(
        "bench_wire: full board (32 pins x 4 aspects x 9 steps, event actions, general settings) through\n"
        "SerialBytePort and a pty to tarvex-sim --pace; %u hardware threads\n"
        "  bound    wire-time lower bound: (bytes_out + bytes_in) x 11 bits / baud + simulator turnaround (0)\n"
        "  ratio    wall / bound\n"
        "  cpu      CPU time of the thread doing the exchange (CLOCK_THREAD_CPUTIME_ID), cpu_%% of wall\n"
        "  wakeups  waits on the port; turn: tool turnaround per exchange (last reply byte read to next\n"
        "           request written); excess: per exchange, from writing a request to reading its reply's\n"
        "           last byte, beyond the wire time (pty hand-offs, the simulator's wake-ups, ours)\n"
        "  raw replay  Read All's requests written again with bare write/poll/read, no tool code: the\n"
        "           floor this pty and simulator allow\n\n",
        std::thread::hardware_concurrency());
    printHeader();
    std::vector<double> processCpu;
    bool ok = true;
    for (int baud : bauds) ok = runAtBaud(baud, full, processCpu) && ok;
    std::printf("\nprocess CPU, all threads, Write + Read + Verify All, per bit rate:");
    for (double c : processCpu) std::printf(" %.1f ms", c * 1e3);
    std::printf("\n%s\n", ok ? "all operations succeeded, read-back identical, verify OK"
                              : "SOMETHING FAILED (see above)");
    return ok ? 0 : 1;
}
