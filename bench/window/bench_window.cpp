// The window while a paced Read All runs: the real main window (offscreen)
// on a pseudo-terminal to tarvex-sim pacing the line like a real one. A
// 10 ms timer on the GUI thread measures how long the event loop ever went
// without turning. Prints per bit rate: the Read All's wall time, the ticks,
// the largest and the mean gap between two ticks, and the share of gaps over
// 20 ms. Figures, no pass/fail.
//
//   bench_window [BAUD ...]      (default 19200 38400)

#include "BoardProgress.h"
#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvex;

namespace {

// No dialogs in a benchmark: messages are counted, questions refused.
class CountingPrompts final : public Prompts {
public:
    void inform(const std::string& text, PromptIcon) override {
        ++messages;
        last = text;
    }
    PromptAnswer ask(const std::string& text, PromptButtons buttons, PromptIcon) override {
        ++messages;
        last = text;
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
    int messages = 0;
    std::string last;
};

// Turns the event loop (sleeping between events) until done() or the time-out.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    if (!done()) loop.exec();
    return done();
}

int runOne(int baud) {
    QTemporaryDir dir;
    const QString link = dir.filePath("tty");
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(TARVEX_SIM_PROGRAM,
              {"--link", link, "--pace", "--baud", QString::number(baud), "--log", dir.filePath("sim.log")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000) || !sim.readLine().startsWith("READY ")) {
        std::fprintf(stderr, "bench_window: tarvex-sim did not start\n");
        return 1;
    }

    CountingPrompts prompts;
    ui::MainWindowOptions options;
    options.prompts = &prompts;
    options.port = link.toStdString();
    options.baud = baud;
    ui::MainWindow window(options);
    window.show();
    if (!waitFor([&] { return !window.boardBusy() && window.boardReachable(); }, 5000) || !window.board().setup.portOpen()) {
        std::fprintf(stderr, "bench_window: the window could not open %s: %s\n", qPrintable(link),
                     prompts.last.c_str());
        return 1;
    }

    std::vector<double> gaps;
    QElapsedTimer clock;
    qint64 last = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && window.boardBusy()) gaps.push_back(double(now - last) / 1e6);
        last = now;
    });

    bool ended = false;
    QObject::connect(&window, &ui::MainWindow::boardJobFinished, [&] { ended = true; });
    clock.start();
    tick.start();
    QElapsedTimer wall;
    wall.start();
    window.requestOperation(OperationName::ReadAll);
    // Timer1 posts the operation within 200 ms; the job then runs on the board thread.
    if (!waitFor([&] { return ended; }, 120000)) {
        std::fprintf(stderr, "bench_window: Read All did not end\n");
        return 1;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    tick.stop();
    const auto p = window.progress().snapshot();

    const double maxGap = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
    double sum = 0;
    int over20 = 0;
    for (double g : gaps) {
        sum += g;
        if (g > 20.0) ++over20;
    }
    std::printf("%-6d %8.2f %7d/%-7d %7zu %10.2f %10.2f %9.2f%% %9d\n", baud, seconds, p.done, p.total, gaps.size(),
                maxGap, gaps.empty() ? 0 : sum / double(gaps.size()),
                gaps.empty() ? 0.0 : 100.0 * over20 / double(gaps.size()), prompts.messages);
    std::fflush(stdout);
    window.close();
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> rates;
    for (int i = 1; i < argc; ++i) rates.push_back(std::atoi(argv[i]));
    if (rates.empty()) rates = {19200, 38400};
    std::printf("%-6s %8s %15s %7s %10s %10s %10s %9s\n", "baud", "wall_s", "items", "ticks", "max_gap_ms",
                "mean_gap_ms", "gaps>20ms", "messages");
    for (int baud : rates)
        if (runOne(baud) != 0) return 1;
    return 0;
}
