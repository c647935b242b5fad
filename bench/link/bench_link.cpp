// Round trips over a pseudo-terminal through the QSerialPort adapter against
// an instant responder, and the CPU the tool burns while a reply does not
// come. Prints figures; asserts nothing.
//
//   bench_link [round-trips]      (default 2000)

#include "Frames.h"
#include "Link.h"
#include "SerialBytePort.h"

#include <QCoreApplication>

#include <poll.h>
#include <pty.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace tarvex;

namespace {

// Measures the tool's side of an exchange, with a thread in the same process playing the board at
// the master end of a pty. main sends requests through Link and SerialBytePort, while InstantBoard
// rebuilds the frames byte by byte and writes the replies. Wall time is paired with the CPU time
// of the calling thread alone, so the responder's work stays out of the CPU figures. After the
// counted rounds the board is silenced, and one unanswered request shows what waiting costs.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class QuietPrompts : public Prompts {
public:
    // Keeps the latest text, which main prints as the message that the time-out produced.
    void inform(const std::string& text, PromptIcon) override { last = text; ++count; }
    PromptAnswer ask(const std::string&, PromptButtons, PromptIcon) override { return PromptAnswer::No; }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
    std::string last;
    int count = 0;
};

// Answers each request that asks for a reply at once: the payload echoed
// plus eight data bytes. Silent while `silent` is set.
class InstantBoard {
public:
    InstantBoard() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0 || ::pipe(m_stop) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        path = name;
        // Started last, because run() uses the descriptors set up above.
        m_thread = std::thread([this] { run(); });
    }
    // The byte in the pipe wakes run() from a poll that has no time-out. The join must come before
    // the closes, so that no descriptor goes away while the thread still uses it.
    ~InstantBoard() {
        (void)!::write(m_stop[1], "x", 1);
        m_thread.join();
        for (int fd : {m_master, m_slave, m_stop[0], m_stop[1]}) ::close(fd);
    }
    std::string path;
    // Atomic because main sets it while the responder thread reads it.
    std::atomic<bool> silent{false};

private:
    void run() {
        // Lives outside the loop because one read may bring part of a frame or several frames.
        std::vector<uint8_t> frame;
        while (true) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents || !(fds[0].revents & POLLIN)) return;
            uint8_t buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t i = 0; i < n; ++i) {
                // A byte below 0x80 begins a new frame and drops an unfinished one; higher bytes
                // count only once a frame has begun.
                if (buf[i] < 0x80)
                    frame.assign(1, buf[i]);
                else if (!frame.empty())
                    frame.push_back(buf[i]);
                if (frame.size() < 2) continue;
                const uint8_t h = frame[1];
                // The length follows from the second byte: 0xA2 has bit 0x10 clear and a low
                // nibble of 2, so 2 + 0 + 2 + 1 = 5 bytes. Its bit 0x20 is set, so it also asks
                // for a reply.
                const std::size_t len = 2 + ((h & 0x10) ? 1 : 0) + (h & 0x0F) + 1;
                if (frame.size() < len) continue;
                if ((h & 0x20) && !silent) {
                    // This second byte is 0xEA. Its low nibble of 10 covers the two echoed bytes
                    // and the eight data bytes, which by the length rule above makes 2 + 0 + 10 +
                    // 1 = 13 bytes.
                    std::vector<uint8_t> reply{frame[0], 0x80 | (0x60 + 10)};
                    reply.push_back(frame[2]);
                    reply.push_back(frame[3]);
                    for (int k = 0; k < 8; ++k) reply.push_back(uint8_t(0x80 | k));
                    // Computed over all that was gathered so far, so it has to be the last byte
                    // added.
                    reply.push_back(checkByte(reply));
                    (void)!::write(m_master, reply.data(), reply.size());
                }
                frame.clear();
            }
        }
    }
    // The slave end stays open for the object's whole life; without an open slave the master would
    // report a hang-up, on which run() returns.
    int m_master = -1, m_slave = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one round, since the figures below divide by this number.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    InstantBoard board;
    ConfigurationStore store;
    initialiseStore(store);
    SteadyClock clock;
    QuietPrompts prompts;
    Link link(store, clock, prompts);
    std::string error;
    auto port = SerialBytePort::open(board.path, 19200, error);
    if (!port) {
        std::fprintf(stderr, "cannot open %s: %s\n", board.path.c_str(), error.c_str());
        return 1;
    }
    link.setPort(port.get());

    // Warm-up (and the synchronisation burst).
    for (int i = 0; i < 20; ++i) link.sendTarvexMessage(true, {112, 8});

    int good = 0;
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = threadCpuSeconds();
    for (int i = 0; i < rounds; ++i) {
        // Set anew for each round, so that an exchange does not depend on what the one before left
        // in the link state.
        link.state().setBidirectional(true);
        link.sendTarvexMessage(true, {112, 8});
        if (link.state().replyValid) ++good;
    }
    const double cpu = threadCpuSeconds() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();

    std::printf("round trips over a pty (request 5 bytes, reply 13 bytes, 19200 8O1 settings)\n");
    std::printf("  exchanges:              %d (%d valid replies)\n", rounds, good);
    std::printf("  exchanges per second:   %.0f\n", rounds / wall);
    std::printf("  wall time per exchange: %.1f us\n", wall / rounds * 1e6);
    std::printf("  tool CPU per exchange:  %.1f us\n", cpu / rounds * 1e6);
    // 5 + 13 = 18 bytes of 11 bits (start, eight data, parity, stop) are 198 bits, or about 10.3
    // ms at 19200 baud.
    std::printf("  (a real line at 19200 baud needs about %.1f ms for these 18 bytes)\n", 18 * 11 / 19200.0 * 1e3);

    board.silent = true;
    link.state().setBidirectional(true);
    const auto t0 = std::chrono::steady_clock::now();
    const double tc0 = threadCpuSeconds();
    link.sendTarvexMessage(true, {112, 8});
    const double tcpu = threadCpuSeconds() - tc0;
    const double twall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("one reply time-out (no answer)\n");
    std::printf("  wait:                   %.3f s (message: \"%s\")\n", twall, prompts.last.c_str());
    // The share is CPU time over wall time: 1 ms used in a wait of 0.5 s would print 0.2 %.
    std::printf("  tool CPU during wait:   %.3f ms = %.3f %% of the wait (target < 2 %%)\n", tcpu * 1e3,
                tcpu / twall * 100.0);
    // Status 2 means that at least one counted round had no valid reply; the time-out measurement
    // has no say in it.
    return good == rounds ? 0 : 2;
}
