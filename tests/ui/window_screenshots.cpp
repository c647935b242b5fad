// window_screenshots DIR: the real window on the simulated board, one PNG of
// each page and of the step editor, as the screen shows them (run it under
// Xvfb: script/screenshots). Not a test; the README's pictures.

#include "MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

using namespace tarvex::ui;

namespace {

bool waitIdle(MainWindow& w) {
    return QTest::qWaitFor([&] { return !w.boardBusy() && w.store().pendingOperation.empty(); }, 20000);
}

bool shoot(MainWindow& w, const QDir& dir, const char* name) {
    // Painted and settled on the screen before the picture.
    QTest::qWait(300);
    QPixmap picture = w.screen()->grabWindow(w.winId());
    if (picture.isNull()) picture = w.grab();
    const QString path = dir.filePath(QString::fromLatin1(name) + ".png");
    if (!picture.save(path, "PNG", 0)) {  // 0: the smallest file
        std::fprintf(stderr, "window_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshots DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;

    MainWindowOptions options;
    options.systemPorts = false;  // the same port list on every machine
    options.port = "sim";
    MainWindow w(options);
    w.move(0, 0);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w) || !waitIdle(w)) return 1;
    w.findChild<QPushButton*>("CommandReadAll")->click();
    if (!waitIdle(w)) return 1;
    std::printf("window %dx%d on a screen of %dx%d\n", w.frameGeometry().width(), w.frameGeometry().height(),
                w.screen()->size().width(), w.screen()->size().height());

    bool ok = true;
    w.tabs()->setCurrentIndex(MainWindow::GeneralTab);
    ok = shoot(w, dir, "general") && ok;
    w.tabs()->setCurrentIndex(MainWindow::EventControlTab);
    ok = shoot(w, dir, "event-control") && ok;
    w.tabs()->setCurrentIndex(MainWindow::DeviceConfigTab);
    auto* details = w.findChild<QCheckBox*>("CheckPAspShowDetails");
    if (details->isChecked()) details->click();
    ok = shoot(w, dir, "device-configuration") && ok;
    details->click();  // pin 1 of the demo board: a signal with steps
    ok = shoot(w, dir, "step-editor") && ok;
    details->click();
    w.setExpertMode(true);  // the Test page is for experts
    w.tabs()->setCurrentIndex(MainWindow::TestTab);
    ok = shoot(w, dir, "test") && ok;
    return ok ? 0 : 1;
}
