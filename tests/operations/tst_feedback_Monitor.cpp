// The feedback monitor: start, stop and clear, what a poll lists, and the cap
// on the list.

#include "FeedbackMonitor.h"
#include "tst_general_Rig.h"
#include "tst_general_Runners.h"

#include <QTest>

#include <deque>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Answers each empty poll with the next scripted data (nothing when none is left).
struct MonitorRig : GeneralRig {
    // Replies still to be given, oldest first; a poll that gets an answer uses up one entry.
    std::deque<Payload> feedback;
    // Built on the link of the base class, which exists by the time this member is initialised.
    FeedbackMonitor monitor{link};
    MonitorRig() {
        // The function captures this, so a rig must stay where it was built: a copy would still
        // read the queue of the first one. Requests with content get no answer, because a poll is
        // an empty payload.
        board = [this](const Payload& p) -> std::optional<Payload> {
            if (!p.empty() || feedback.empty()) return std::nullopt;
            Payload d = feedback.front();
            feedback.pop_front();
            return d;
        };
    }
};

}  // namespace

// The tests call tick() by hand in place of a timer, so one call stands for one poll and the
// results do not depend on timing.
class TstFeedbackMonitor : public QObject {
    Q_OBJECT

private slots:
    // Each value is written in angle brackets with a space after it, including the last one, and
    // text() ends each line with CR LF. Losing focus stops the monitor and adds the closing line,
    // and a later tick sends nothing.
    void monitor_listsEveryReply() {
        MonitorRig rig;
        rig.feedback = {{1, 0, 64, 3}, {0, 0, 0, 127}};
        rig.monitor.monitorClicked();
        rig.monitor.monitorClicked();  // a second click adds no line
        QVERIFY(rig.monitor.running());
        rig.monitor.tick();
        rig.monitor.tick();
        rig.monitor.monitorLostFocus();
        QVERIFY(!rig.monitor.running());
        QCOMPARE(rig.monitor.text(), std::string("Start Monitoring\r\n"
                                                 "<1> <0> <64> <3> \r\n"
                                                 "<0> <0> <0> <127> \r\n"
                                                 "Monitoring Stopped\r\n"));
        QCOMPARE(rig.requests, (std::vector<Payload>{{}, {}}));  // empty requests
        rig.monitor.tick();  // stopped: no poll
        QCOMPARE(rig.requests.size(), std::size_t(2));
    }

    // With the port closed, the click prompts and leaves the monitor stopped without a start line.
    // Losing focus then adds no closing line either, since there is no run to end.
    void monitor_needsAnOpenPort() {
        MonitorRig rig;
        rig.port.close();
        rig.monitor.monitorClicked();
        QVERIFY(!rig.monitor.running());
        QCOMPARE(rig.texts(), std::vector<std::string>{"Select Comm-port"});
        QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::None);
        rig.monitor.monitorLostFocus();  // never started: nothing to report
        QCOMPARE(rig.monitor.text(), std::string());
    }

    // A reply is listed only if it has exactly four values. Those with three or five are used up
    // by their polls without a line or a message.
    void tick_otherDataCountsAddNothing() {
        MonitorRig rig;
        rig.feedback = {{1, 2, 3}, {1, 2, 3, 4, 5}, {9, 9, 9, 9}};
        rig.monitor.monitorClicked();
        rig.monitor.tick();
        rig.monitor.tick();
        rig.monitor.tick();
        QCOMPARE(rig.monitor.text(), std::string("Start Monitoring\r\n<9> <9> <9> <9> \r\n"));
    }

    // The first silent poll switches two-way communication off and prompts once. The monitor keeps
    // running and still writes its polls, but lists nothing until two-way communication is back
    // on.
    void tick_withoutRepliesKeepsPollingSilently() {
        MonitorRig rig;
        rig.monitor.monitorClicked();
        rig.monitor.tick();  // no answer: the link says so and unticks "Bidirectional Comm."
        QVERIFY(!rig.link.state().bidirectional());
        rig.feedback = {{1, 1, 1, 1}};
        rig.monitor.tick();  // written without asking for a reply
        QCOMPARE(rig.requests.size(), std::size_t(2));
        QCOMPARE(rig.monitor.text(), std::string("Start Monitoring\r\n"));
        QCOMPARE(rig.texts(), std::vector<std::string>{"No response received, resetting bidirectional communication"});
        rig.link.state().setBidirectional(true);
        rig.monitor.tick();
        QCOMPARE(rig.monitor.lines().back(), std::string("<1> <1> <1> <1> "));
    }

    // Clearing removes the lines without stopping the run, and no second start line is added.
    void clear_duringMonitoring() {
        MonitorRig rig;
        rig.feedback = {{1, 1, 1, 1}, {2, 2, 2, 2}};
        rig.monitor.monitorClicked();
        rig.monitor.tick();
        rig.monitor.clear();
        QCOMPARE(rig.monitor.text(), std::string());
        QVERIFY(rig.monitor.running());
        rig.monitor.tick();
        QCOMPARE(rig.monitor.text(), std::string("<2> <2> <2> <2> \r\n"));
    }

    void cap_keepsTheNewestLines() {
        MonitorRig rig;
        // A second monitor on the same link, holding at most three lines. The rig's own monitor is
        // never started here, so it takes none of the replies.
        FeedbackMonitor small(rig.link, 3);
        for (int i = 0; i < 5; ++i) rig.feedback.push_back({i, 0, 0, 0});
        small.monitorClicked();
        for (int i = 0; i < 5; ++i) small.tick();
        QCOMPARE(small.text(), std::string("<2> <0> <0> <0> \r\n<3> <0> <0> <0> \r\n<4> <0> <0> <0> \r\n"));
        // Six lines were added, the start line and five polls, so 6 - 3 = 3 were dropped from the
        // front.
        QCOMPARE(small.droppedLines(), std::size_t(3));
        // "Start Monitoring" and two polls were dropped before a reader from the start came.
        const NewLines fresh = small.linesSince(0);
        QCOMPARE(fresh.missed, std::size_t(3));
        QCOMPARE(fresh.lines.size(), std::size_t(3));
        QCOMPARE(fresh.lines.back(), std::string("<4> <0> <0> <0> "));
        small.clear();
        small.monitorLostFocus();
        // The cursor counts lines ever added and clearing does not reset it. A reader that
        // continues from its old cursor therefore gets just the closing line, with nothing
        // repeated or skipped.
        QCOMPARE(small.linesSince(fresh.cursor).lines, std::vector<std::string>{small.lines().back()});
    }
};

// A nonzero return value tells the caller that tests failed.
int runFeedbackMonitorTests(int argc, char** argv) {
    TstFeedbackMonitor t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_feedback_Monitor.moc"
