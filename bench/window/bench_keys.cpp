// Key press to field: the real main window (offscreen, the system's serial
// ports followed), key presses posted to ID String every 5 ms while the port
// follower runs at its own interval and at 5 ms. Prints per interval the keys
// posted, the keys that arrived in the field, and the largest and the median
// delay from a press being posted to its text in the field. Figures, no
// pass/fail.
//
//   bench_keys [KEYS]      (default 400)

#include "MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvex;

namespace {

class SilentPrompts final : public Prompts {
public:
    void inform(const std::string&, PromptIcon) override {}
    PromptAnswer ask(const std::string&, PromptButtons buttons, PromptIcon) override {
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
};

void runOne(int followMs, int keys) {
    SilentPrompts prompts;
    ui::MainWindowOptions o;
    o.prompts = &prompts;
    ui::MainWindow window(o);
    window.show();
    window.activateWindow();
    if (auto* follower = window.findChild<QTimer*>("TimerPorts"); follower && followMs > 0) follower->setInterval(followMs);
    auto* id = window.findChild<QLineEdit*>("TextGenIDString");
    id->setFocus();

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> posted;
    std::vector<double> delays;
    QObject::connect(id, &QLineEdit::textEdited, id, [&] {
        if (delays.size() < posted.size()) delays.push_back(double(clock.nsecsElapsed() - posted[delays.size()]) / 1e6);
    });
    QTimer typist;
    typist.setInterval(5);
    QObject::connect(&typist, &QTimer::timeout, &typist, [&] {
        if (int(posted.size()) == keys) {
            typist.stop();
            return;
        }
        if (posted.size() % 8 == 0) id->clear();  // within the box's length
        const QString text(QChar(u'0' + int(posted.size() % 10)));
        const auto key = Qt::Key(Qt::Key_0 + int(posted.size() % 10));
        posted.push_back(clock.nsecsElapsed());
        QCoreApplication::postEvent(id, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(id, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    });
    typist.start();
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!typist.isActive() && (delays.size() == posted.size() || clock.elapsed() > 30000)) loop.quit();
    });
    check.start();
    loop.exec();

    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const double largest = sorted.empty() ? 0 : sorted.back();
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf("%-10d %6zu %8zu %13.2f %13.2f\n", followMs, posted.size(), delays.size(), largest, median);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    std::printf("%-10s %6s %8s %13s %13s\n", "follow_ms", "keys", "arrived", "max_delay_ms", "median_ms");
    for (int followMs : {1000, 5}) runOne(followMs, keys);
    return 0;
}
