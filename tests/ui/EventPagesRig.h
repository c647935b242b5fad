#pragma once
// A host for the Event Control and Test pages on the simulated board: the
// board context, one board thread, recorded prompts, and the simulated
// line's frame log for the bytes the pages sent.

#include "BoardContext.h"
#include "BoardWorker.h"
#include "PageHost.h"
#include "RecordingPrompts.h"
#include "SimulatedBoardPort.h"
#include "pages/EventControlPage.h"
#include "pages/TestPage.h"

#include <QApplication>
#include <QtTest>

#include <memory>
#include <vector>

namespace tarvex::test {

class PagesRig final : public ui::PageHost {
public:
    PagesRig() : guiPrompts(recorded, &guard) {
        ctx.setup.addPortSource(simulated);
        ctx.setup.refreshPortList();
        run([](BoardContext& b) { b.setup.choosePort(int(b.setup.ports().size()) - 1); });
        events = std::make_unique<ui::EventControlPage>(*this);
        test = std::make_unique<ui::TestPage>(*this);
        // Laid out, so that a click lands where a user would click.
        events->show();
        test->show();
    }
    ~PagesRig() override {
        test.reset();
        events.reset();
    }

    BoardContext& board() override { return ctx; }
    Prompts& prompts() override { return recorded; }
    bool boardBusy() const override { return worker.busy(); }
    void requestOperation(OperationName op) override {
        if (!ctx.scheduler.request(op)) return;
        runBoardJob([](BoardContext& b) { b.scheduler.tick(); });
    }
    void runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) override {
        worker.post([this, job = std::move(job)] { job(ctx); },
                    [this, after = std::move(after)] {
                        if (after) after();
                        RefreshList r = ctx.session.refreshes;
                        ctx.session.refreshes.clear();
                        applyRefreshes(r);
                    });
    }
    void applyRefreshes(const RefreshList& list) override {
        for (Refresh r : list.items()) {
            if (r == Refresh::EventControlPage && events) events->refreshEvents();
            if (r == Refresh::EnableMap && events) events->refreshEnableMap();
        }
    }

    // A job run to its end, for the set-up of a test.
    void run(std::function<void(BoardContext&)> job) {
        bool done = false;
        runBoardJob(std::move(job), [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    }
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!worker.busy(), 5000); }

    sim::SimulatedLine& line() { return simulated.line(); }
    // Payloads of the board requests the tool sent (frame bytes 2.. minus the check, bit 7 off).
    std::vector<std::vector<int>> requests() {
        std::vector<std::vector<int>> out;
        for (const auto& r : line().log().records()) {
            if (r.direction != sim::Direction::FromTool || r.kind != sim::FrameKind::Request) continue;
            std::vector<int> p;
            const bool ext = (r.bytes[1] & 0x10) != 0;
            for (std::size_t i = ext ? 3 : 2; i + 1 < r.bytes.size(); ++i) p.push_back(r.bytes[i] & 0x7F);
            out.push_back(p);
        }
        return out;
    }
    std::vector<std::vector<uint8_t>> frames(sim::FrameKind kind) {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : line().log().records())
            if (r.direction == sim::Direction::FromTool && r.kind == kind) out.push_back(r.bytes);
        return out;
    }
    void clearLog() { line().log().clear(); }

    template <typename T>
    T* find(QWidget* page, const QString& name) {
        T* w = page->findChild<T*>(name);
        if (!w) qWarning("no control %s", qPrintable(name));
        return w;
    }

    QObject guard;
    FakeClock clock;
    RecordingPrompts recorded;
    GuiThreadPrompts guiPrompts;
    Progress progress;
    BoardContext ctx{clock, guiPrompts, progress};
    sim::SimulatedBoardSource simulated{clock};
    BoardWorker worker;
    std::unique_ptr<ui::EventControlPage> events;
    std::unique_ptr<ui::TestPage> test;
};

}  // namespace tarvex::test
