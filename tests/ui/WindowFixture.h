#pragma once
// The real main window on the "Simulated board", with every message box and
// file dialog recorded and answered from a script. GUI tests of every page
// build one and find controls by their names:
//
//   WindowFixture f;
//   f.click("CommandReadAll");
//   QVERIFY(f.waitIdle());
//   QCOMPARE(f.get<QLabel>("LabelGenVersionString")->text(), ...);

#include "MainWindow.h"
#include "NumberField.h"
#include "RecordingPrompts.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

#include <memory>
#include <string>

namespace tarvex::test {

class WindowFixture {
public:
    // port: "sim" opens the simulated board after start-up, a path (a pty)
    // opens through the serial adapter; empty opens nothing.
    // The serial adapter (with the system's ports) only for a path or when
    // asked for: the system's ports stay out of the other tests.
    explicit WindowFixture(const std::string& port = "sim", bool serialAdapter = false) {
        ui::MainWindowOptions o;
        o.prompts = &prompts;
        o.systemPorts = serialAdapter || (!port.empty() && port != "sim");
        o.port = port;
        window = std::make_unique<ui::MainWindow>(o);
        window->show();
        waitIdle();
        prompts.clear();  // start-up messages are not the test's
    }

    ui::MainWindow& w() { return *window; }
    // The board context once no job is on the board thread (a background
    // job may be): the window fails loudly when it is reached during one.
    BoardContext& board() {
        if (!window->boardReachable() && !QTest::qWaitFor([this] { return window->boardReachable(); }, 10000))
            qFatal("a board job did not end within 10 s");
        return window->board();
    }
    // The live configuration the pages show and edit.
    ConfigurationStore& store() { return window->store(); }
    EventControlModel& events() { return window->events(); }

    // The control named name (objectName), or null.
    template <class T = QWidget>
    T* get(const QString& name) const {
        return window->findChild<T*>(name);
    }
    // Clicks a button (or a check box) by name, as the user does.
    void click(const QString& name) {
        auto* b = get<QAbstractButton>(name);
        QVERIFY2(b, qPrintable("no button " + name));
        b->click();
    }
    // Types into a line edit and leaves it with Enter (a commit).
    void type(const QString& name, const QString& text) {
        auto* e = get<QLineEdit>(name);
        QVERIFY2(e, qPrintable("no text box " + name));
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QString text(const QString& name) const {
        auto* e = get<QLineEdit>(name);
        return e ? e->text() : QStringLiteral("<no text box %1>").arg(name);
    }

    // Until no user work is queued or running, no input waits for it and no
    // operation is pending; the event loop sleeps between events meanwhile.
    bool waitIdle(int timeoutMs = 10000) {
        auto idle = [this] {
            return !window->boardBusy() && window->waitingInputs() == 0 && window->store().pendingOperation.empty();
        };
        QEventLoop loop;
        QTimer check;
        check.setInterval(5);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (idle()) loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        check.start();
        if (!idle()) loop.exec();
        return idle();
    }

    RecordingPrompts prompts;
    std::unique_ptr<ui::MainWindow> window;
};

}  // namespace tarvex::test
