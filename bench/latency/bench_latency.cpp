// The edges of an operation on the real window (offscreen), seen on the
// wire: the window talks to a paced tarvex-sim through a pseudo-terminal
// relay that stamps every byte, so the figures hold whatever the window
// does inside. Prints
//   - a paced Read All: wall time and the largest gap of a 10 ms GUI timer,
//   - click on "Read All" to its first byte on the line (then cancelled),
//   - click on "Write Changes" after a one-step edit to the end of the
//     board's acknowledgement,
// median and worst of N rounds each. Figures, no pass/fail.
//
//   bench_latency [--baud B] [--rounds N] [--tab T]
//   (default 19200 baud, 15 rounds, the page shown: 0 General .. 2 Device Configuration)

#include "MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace tarvex;
using Steady = std::chrono::steady_clock;

namespace {

class QuietPrompts final : public Prompts {
public:
    void inform(const std::string& text, PromptIcon) override { last = text, ++messages; }
    PromptAnswer ask(const std::string& text, PromptButtons b, PromptIcon) override {
        last = text, ++messages;
        return b == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
    std::string last;
    int messages = 0;
};

// Copies bytes both ways between the window's pty and the simulator's,
// noting when each chunk passed.
class Relay {
public:
    struct Chunk {
        Steady::time_point at;
        bool toBoard;
        std::size_t bytes;
    };
    bool start(const std::string& boardPath) {
        int slave = -1;
        char name[256] = {};
        if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0) return false;
        m_keepSlave = slave;  // a closed slave makes the master report hang-ups
        windowPath = name;
        m_board = ::open(boardPath.c_str(), O_RDWR | O_NOCTTY);
        if (m_board < 0) return false;
        termios t{};
        tcgetattr(m_board, &t);
        cfmakeraw(&t);
        tcsetattr(m_board, TCSANOW, &t);
        termios m{};
        tcgetattr(m_master, &m);
        cfmakeraw(&m);
        tcsetattr(m_master, TCSANOW, &m);
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~Relay() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (int fd : {m_master, m_keepSlave, m_board})
            if (fd >= 0) ::close(fd);
    }
    std::vector<Chunk> since(Steady::time_point t) {
        std::lock_guard lock(m_mutex);
        std::vector<Chunk> out;
        for (const Chunk& c : m_chunks)
            if (c.at >= t) out.push_back(c);
        return out;
    }
    std::string windowPath;

private:
    void run() {
        char buf[4096];
        while (!m_stop) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_board, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) continue;
                const auto now = Steady::now();
                ssize_t written = 0;
                const int to = i == 0 ? m_board : m_master;
                while (written < n) {
                    const ssize_t w = ::write(to, buf + written, std::size_t(n - written));
                    if (w <= 0) break;
                    written += w;
                }
                std::lock_guard lock(m_mutex);
                m_chunks.push_back({now, i == 0, std::size_t(n)});
            }
        }
    }
    int m_master = -1, m_keepSlave = -1, m_board = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Chunk> m_chunks;
};

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    if (!done()) loop.exec();
    return done();
}

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void printRow(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        std::printf("%-44s  no figures\n", what);
        return;
    }
    const double med = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    std::printf("%-44s %4zu %10.2f %10.2f %10.2f\n", what, v.size(), med, v.front(), v.back());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int baud = 19200, rounds = 15, tab = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--baud") baud = args[++i].toInt();
        else if (args[i] == "--rounds") rounds = args[++i].toInt();
        else if (args[i] == "--tab") tab = args[++i].toInt();
    }

    QTemporaryDir dir;
    const QString link = dir.filePath("tty");
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(TARVEX_SIM_PROGRAM,
              {"--link", link, "--pace", "--baud", QString::number(baud), "--log", dir.filePath("sim.log")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000) || !sim.readLine().startsWith("READY ")) {
        std::fprintf(stderr, "bench_latency: tarvex-sim did not start\n");
        return 1;
    }
    Relay relay;
    if (!relay.start(link.toStdString())) {
        std::fprintf(stderr, "bench_latency: no relay\n");
        return 1;
    }

    QuietPrompts prompts;
    ui::MainWindowOptions options;
    options.prompts = &prompts;
    options.port = relay.windowPath;
    options.baud = baud;
    ui::MainWindow window(options);
    window.show();
    auto idle = [&] { return !window.boardBusy() && window.store().pendingOperation.empty(); };
    if (!waitFor([&] { return idle() && window.board().setup.portOpen(); }, 10000)) {
        std::fprintf(stderr, "bench_latency: the window did not open %s: %s\n", relay.windowPath.c_str(),
                     prompts.last.c_str());
        return 1;
    }
    window.tabs()->setCurrentIndex(tab);
    auto button = [&](const char* name) { return window.findChild<QAbstractButton*>(name); };

    // 1. A whole paced Read All, with the GUI timer's largest gap.
    std::vector<double> gaps;
    double endGap = -1;  // the gap in which the job's end and its redraw fell
    qint64 endedAt = -1;
    QElapsedTimer tickClock;
    qint64 last = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    bool running = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = tickClock.nsecsElapsed();
        if (last >= 0 && running) gaps.push_back(double(now - last) / 1e6);
        if (endedAt >= 0 && endGap < 0 && now >= endedAt) endGap = double(now - last) / 1e6;
        last = now;
    });
    const auto ended = QObject::connect(&window, &ui::MainWindow::boardJobFinished,
                                        [&] { endedAt = tickClock.nsecsElapsed(); });
    tickClock.start();
    tick.start();
    const auto readStart = Steady::now();
    running = true;
    button("CommandReadAll")->click();
    // The job's end and its redraw count too: the gap after the last reply is taken.
    if (!waitFor([&] { return !idle(); }, 2000) || !waitFor(idle, 600000)) {
        std::fprintf(stderr, "bench_latency: Read All did not end\n");
        return 1;
    }
    waitFor([] { return false; }, 30);  // the tick after the redraw
    running = false;
    tick.stop();
    QObject::disconnect(ended);
    const double readSeconds = ms(Steady::now() - readStart) / 1000.0;
    std::printf("page %d; paced Read All at %d baud: %.2f s, %zu ticks of a 10 ms timer, largest gap %.2f ms, "
                "the gap at the job's end %.2f ms, messages %d\n",
                tab, baud, readSeconds, gaps.size(), gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()),
                endGap, prompts.messages);

    std::printf("%-44s %4s %10s %10s %10s\n", "figure (ms)", "n", "median", "best", "worst");
    // 2. Click to the first byte of a Read All, which is then cancelled.
    std::vector<double> firstRequest;
    for (int r = 0; r < rounds; ++r) {
        waitFor([] { return false; }, 20 + 13 * (r % 7));  // clicks fall anywhere in a timer's period
        const auto click = Steady::now();
        button("CommandReadAll")->click();
        if (!waitFor([&] {
                for (const auto& c : relay.since(click))
                    if (c.toBoard) return true;
                return false;
            }, 5000))
            break;
        for (const auto& c : relay.since(click))
            if (c.toBoard) {
                firstRequest.push_back(ms(c.at - click));
                break;
            }
        button("CommandCancel")->click();
        if (!waitFor(idle, 20000)) break;
    }
    printRow("click Read All -> first request", firstRequest);

    // A full read again, so that the board image is whole for Write Changes.
    button("CommandReadAll")->click();
    if (!waitFor([&] { return !idle(); }, 2000) || !waitFor(idle, 600000)) return 1;

    // 3. One-step edit, Write Changes, to the end of the acknowledgement.
    std::vector<double> firstWrite, acknowledged;
    QAbstractButton* writeChanges = button("CommandWriteChanges");
    for (int r = 0; r < rounds; ++r) {
        ConfigurationStore& s = window.store();
        s.pins[0].aspects[1].steps[0].par2 = uint8_t(1 + (s.pins[0].aspects[1].steps[0].par2 + 1) % 100);
        window.applyRefreshes({Refresh::AspectGrid});
        if (!waitFor([&] { return writeChanges->isEnabled(); }, 5000)) break;
        waitFor([] { return false; }, 20 + 13 * (r % 7));
        const auto click = Steady::now();
        writeChanges->click();
        if (!waitFor([&] { return !idle(); }, 2000) && relay.since(click).empty()) break;
        if (!waitFor(idle, 20000)) break;
        const auto chunks = relay.since(click);
        auto first = std::find_if(chunks.begin(), chunks.end(), [](const auto& c) { return c.toBoard; });
        auto lastReply = std::find_if(chunks.rbegin(), chunks.rend(), [](const auto& c) { return !c.toBoard; });
        if (first != chunks.end()) firstWrite.push_back(ms(first->at - click));
        if (lastReply != chunks.rend()) acknowledged.push_back(ms(lastReply->at - click));
    }
    printRow("click Write Changes -> first request", firstWrite);
    printRow("click Write Changes -> acknowledged (1 step)", acknowledged);
    std::printf("messages shown: %d%s%s\n", prompts.messages, prompts.messages ? ", last: " : "",
                prompts.last.c_str());
    window.close();
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}
