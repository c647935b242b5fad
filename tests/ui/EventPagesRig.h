#pragma once
// The main window on the simulated board, seen from the Event Control and
// Test pages: the two pages, jobs run to their end for a test's set-up, and
// the board requests and Pellam frames the simulated line received.

#include "BoardContext.h"
#include "FramePayload.h"
#include "SimulatedBoardPort.h"
#include "WindowFixture.h"
#include "pages/EventControlPage.h"
#include "pages/TestPage.h"

#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <vector>

namespace tarvex::test {

class PagesRig {
public:
    using Payload = std::vector<int>;

    explicit PagesRig(ui::MainWindow::Tab tab = ui::MainWindow::EventControlTab) {
        // The Test tab opens in expert mode only.
        fixture.w().setExpertMode(true);
        fixture.w().tabs()->setCurrentIndex(tab);
        fixture.w().activateWindow();
    }

    ui::MainWindow& window() { return fixture.w(); }
    BoardContext& board() { return fixture.board(); }
    RecordingPrompts& prompts() { return fixture.prompts; }
    ui::EventControlPage* events() { return fixture.w().eventControlPage(); }
    ui::TestPage* test() { return fixture.w().testPage(); }

    // A job on the board thread, run to its end: the way a test reaches the
    // simulated board without racing the board thread.
    void run(std::function<void(BoardContext&)> job) {
        fixture.w().runBoardJob(std::move(job));
        waitIdle();
    }
    void waitIdle() { QVERIFY(fixture.waitIdle()); }

    // Use between jobs only.
    sim::SimulatedLine& line() { return fixture.w().simulatedBoard().line(); }
    void clearLog() { line().log().clear(); }
    // Payloads of the board requests received.
    std::vector<Payload> requests() { return requestPayloads(line().log()); }
    std::vector<std::vector<uint8_t>> frames(sim::FrameKind kind) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : line().log().records())
            if (r.direction == sim::Direction::FromTool && r.kind == kind) out.push_back(r.bytes);
        return out;
    }

    template <typename T>
    T* find(QWidget* page, const QString& name) {
        T* w = page->findChild<T*>(name);
        if (!w) qWarning("no control %s", qPrintable(name));
        return w;
    }

    WindowFixture fixture;
};

}  // namespace tarvex::test
