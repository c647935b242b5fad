// window_screenshots DIR [PREFIX]: the real window on the simulated board,
// one PNG of each page and of the step editor, and one of its widest state
// (bit rates, eXtended address, expert mode, the servo page), as the screen
// shows them (run it under Xvfb: script/screenshots). With PREFIX only the
// widest state, and, when the screen is too small for the window's content,
// the same scrolled to its far corner. Not a test; the README's pictures.

#include "MainWindow.h"
#include "Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

using namespace tarvex::ui;

namespace {

bool waitIdle(MainWindow& w) {
    return QTest::qWaitFor([&] { return !w.boardBusy() && w.board().store.pendingOperation.empty(); }, 20000);
}

// Answers the one question the widest state asks ("eXtended Addressing is
// intended for experienced users only!") with OK; everything else as a
// silent OK or a cancelled file dialog.
struct AgreeingPrompts : tarvex::Prompts {
    void inform(const std::string&, tarvex::PromptIcon) override {}
    tarvex::PromptAnswer ask(const std::string&, tarvex::PromptButtons, tarvex::PromptIcon) override {
        return tarvex::PromptAnswer::Ok;
    }
    std::string chooseOpenPath(const std::string&, const std::string&) override { return {}; }
    std::string chooseSavePath(const std::string&, const std::string&) override { return {}; }
};

bool shoot(MainWindow& w, const QDir& dir, const QString& name) {
    // Painted and settled on the screen before the picture.
    QTest::qWait(300);
    QPixmap picture = w.screen()->grabWindow(w.winId());
    if (picture.isNull()) picture = w.grab();
    const QString path = dir.filePath(name + ".png");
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
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: window_screenshots DIR [PREFIX]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;
    const bool widestOnly = argc == 3;
    const QString prefix = widestOnly ? QString::fromLocal8Bit(argv[2]) : QString();

    AgreeingPrompts prompts;
    MainWindowOptions options;
    options.prompts = &prompts;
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
    if (!widestOnly) {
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
    }

    // The widest state: everything the strip and the device page can show.
    w.setExpertMode(true);
    w.findChild<QCheckBox*>("CheckXaddress")->click();
    QTest::mouseDClick(w.findChild<QLabel*>("LabelPort"), Qt::LeftButton);
    w.tabs()->setCurrentIndex(MainWindow::DeviceConfigTab);
    auto* details = w.findChild<QCheckBox*>("CheckPAspShowDetails");
    if (!details->isChecked()) details->click();
    w.findChild<QTabWidget*>("SSTabPCFG")->setCurrentIndex(1);  // the servo page, the fullest
    ok = shoot(w, dir, prefix + "widest") && ok;
    auto* scroll = w.findChild<QScrollArea*>("contentScroll");
    if (widestOnly && scroll &&
        (scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0)) {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ok = shoot(w, dir, prefix + "widest-scrolled") && ok;
    }
    return ok ? 0 : 1;
}
