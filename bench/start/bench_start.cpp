// Start-up of the window against a floor: a plain Qt window with four tabs
// of 60 labelled fields each, started and measured the same way. Each
// program is started as a process (offscreen) and timed from the start to a
// line Qt itself writes when the window's first frame is flushed, so that
// any build of the window can be measured, unchanged. Rounds interleave the programs;
// medians, with the fastest and slowest round. Figures, no pass/fail.
//
//   bench_start [--rounds N] [PROGRAM ...]   (default: tarvexconfig beside it)
//   bench_start --floor                      (the floor window itself)

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

int floorWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    for (int t = 0; t < 4; ++t) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        for (int i = 0; i < 60; ++i) {
            const int row = i % 20, column = (i / 20) * 2;
            grid->addWidget(new QLabel(QStringLiteral("Field %1").arg(i), page), row, column);
            auto* edit = new QLineEdit(QString::number(i), page);
            edit->setObjectName(QStringLiteral("Field(%1)").arg(i));
            grid->addWidget(edit, row, column + 1);
        }
        tabs->addTab(page, QStringLiteral("Page %1").arg(t));
    }
    window.setCentralWidget(tabs);
    window.resize(window.sizeHint().expandedTo(QSize(1000, 700)));
    window.show();
    return app.exec();
}

struct Marker {
    const char* name;
    const char* rules;  // QT_LOGGING_RULES
    const char* line;   // what Qt writes at that moment
};
// The first flush of a top-level window. The painting log is verbose, so
// the figures carry its cost, in the floor as in the window.
constexpr Marker kMarkers[] = {
    {"painted", "qt.widgets.painting=true", "Painting and flushing dirty top level"},
};

// Milliseconds from the start of program to marker, or -1.
double runOnce(const QString& program, const QStringList& args, const Marker& marker) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", QString::fromLatin1(marker.rules));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    double ms = -1;
    QByteArray pending;
    while (ms < 0 && clock.elapsed() < 10000 && p.waitForReadyRead(10000)) {
        pending += p.readAllStandardError();
        if (pending.contains(marker.line)) ms = double(clock.nsecsElapsed()) / 1e6;
        // Keep only a tail that may hold the start of a split marker.
        if (pending.size() > 4096) pending = pending.right(256);
    }
    p.kill();
    p.waitForFinished(5000);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--floor") return floorWindow(argc, argv);
    QCoreApplication app(argc, argv);
    int rounds = 9;
    QStringList programs;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = args[++i].toInt();
        else
            programs << args[i];
    }
    if (programs.isEmpty()) programs << QCoreApplication::applicationDirPath() + "/tarvexconfig";
    const QString self = QCoreApplication::applicationFilePath();

    std::printf("%-8s %-48s %9s %9s %9s %7s\n", "marker", "program", "median_ms", "min_ms", "max_ms", "ratio");
    for (const Marker& marker : kMarkers) {
        std::vector<double> floorTimes;
        std::map<QString, std::vector<double>> times;
        for (int r = 0; r < rounds; ++r) {
            // Floor first in even rounds, last in odd ones: neither side always
            // comes after the other.
            auto runFloor = [&] { floorTimes.push_back(runOnce(self, {"--floor"}, marker)); };
            if (r % 2 == 0) runFloor();
            for (const QString& prog : programs) times[prog].push_back(runOnce(prog, {}, marker));
            if (r % 2 == 1) runFloor();
        }
        auto line = [&](const QString& name, std::vector<double> v, double floorMedian) {
            const double m = median(v);
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            std::printf("%-8s %-48s %9.1f %9.1f %9.1f %6.2fx\n", marker.name, qPrintable(name), m, *lo, *hi,
                        floorMedian > 0 ? m / floorMedian : 0.0);
        };
        const double floorMedian = median(floorTimes);
        line("floor (4 tabs x 60 fields)", floorTimes, floorMedian);
        for (const QString& prog : programs) {
            const QFileInfo f(prog);
            line(f.absolutePath().right(36) + "/" + f.fileName(), times[prog], floorMedian);
        }
        std::fflush(stdout);
    }
    return 0;
}
