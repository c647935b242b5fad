// A request marked repeatable goes out again when its reply is missing, has a
// bad check byte or is not a valid reply; the failure is shown only after the
// last attempt.
#include "LinkMessages.h"
#include "LinkRig.h"
#include "LinkTests.h"

#include <chrono>

Q_DECLARE_METATYPE(tarvex::Repeat)

using namespace tarvex;
using namespace tarvex::test;
using namespace std::chrono_literals;

namespace {

const std::vector<int> kRead{112, 8};

// The reply to attempt n (from 0) of a request sent with sequence bit 0x40
// first: 0x43, then 0x03, then 0x43 again.
uint8_t firstByteOf(int attempt) { return attempt % 2 == 0 ? 0x43 : 0x03; }

Bytes withBadCheck(Bytes frame) {
    frame.back() = uint8_t(0x80 | ((frame.back() + 1) & 0x7F));
    return frame;
}

std::string repeatLine(int attempt) { return "Request sent again, attempt " + std::to_string(attempt) + " of 3"; }

}  // namespace

class TestRepeat : public QObject {
    Q_OBJECT
private slots:
    // What the board sends to the first attempt; the second gets a good reply.
    void firstAttemptBad_repeatedSilently_data() {
        QTest::addColumn<Bytes>("firstAnswer");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("waitsTheWindow");  // the first attempt waited its whole reply window
        QTest::newRow("no reply") << Bytes{} << 2 << true;
        QTest::newRow("bad check byte") << withBadCheck(goodReply(0x43, {112, 8, 1})) << 2 << false;
        QTest::newRow("header not above 95") << boardReply(0x43, 0x40, {}) << 2 << false;
        QTest::newRow("another module's address") << goodReply(0x47, {112, 8, 1}) << 2 << false;
        // The other sequence bit is the answer to an earlier request: skipped,
        // and the real answer behind it is taken without a repeat.
        QTest::newRow("late answer, then ours") << concat({goodReply(0x03, {112, 7, 9}), goodReply(0x43, {112, 8, 1})})
                                                << 1 << false;
    }
    void firstAttemptBad_repeatedSilently() {
        QFETCH(Bytes, firstAnswer);
        QFETCH(int, attempts);
        QFETCH(bool, waitsTheWindow);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        int writes = 0;
        r.port.setResponder([&](std::span<const uint8_t>) {
            const int attempt = writes++;
            return attempt == 0 ? firstAnswer : goodReply(firstByteOf(attempt), {112, 8, 1});
        });
        const TimePoint start = r.clock.now();

        QVERIFY(r.link.sendTarvexMessage(true, kRead, Repeat::IfNoGoodReply));
        QVERIFY(r.link.state().replyValid);
        QCOMPARE(int(r.link.state().replyBuffer[4]), 1);
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{});
        QVERIFY(r.link.state().bidirectional());
        QCOMPARE(int(r.port.writes().size()), attempts);
        // Every attempt carries the next sequence bit; the input is cleared before a repeat.
        for (int i = 0; i < attempts; ++i) QCOMPARE(int(r.port.writes()[std::size_t(i)][0]), int(firstByteOf(i)));
        QCOMPARE(r.port.discardCount(), attempts - 1);
        QCOMPARE(int(r.link.state().linkSequence), int(firstByteOf(attempts) & 0x40));
        QCOMPARE(r.link.repeatedRequests(), std::uint64_t(attempts - 1));
        QCOMPARE(r.link.failedReplies(), std::uint64_t(0));
        std::vector<std::string> log;
        if (attempts > 1) log.push_back(repeatLine(2));
        QCOMPARE(std::vector<std::string>(r.link.trafficLog().lines().begin(), r.link.trafficLog().lines().end()), log);
        QCOMPARE(r.clock.now() - start >= Link::kReplyWindow, waitsTheWindow);
    }

    // Only the last attempt's failure is shown, and only a repeatable request
    // is sent again; without retries every request goes out once.
    void everyAttemptFails_oneMessageAfterTheLast_data() {
        QTest::addColumn<Repeat>("repeat");
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("attempts");
        QTest::newRow("repeatable") << Repeat::IfNoGoodReply << Link::kDefaultRetries << 3;
        QTest::newRow("never repeated") << Repeat::Never << Link::kDefaultRetries << 1;
        QTest::newRow("retries off") << Repeat::IfNoGoodReply << 0 << 1;
        QTest::newRow("one retry") << Repeat::IfNoGoodReply << 1 << 2;
    }
    void everyAttemptFails_oneMessageAfterTheLast() {
        QFETCH(Repeat, repeat);
        QFETCH(int, retries);
        QFETCH(int, attempts);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.link.setRetries(retries);
        const TimePoint start = r.clock.now();
        QVERIFY(r.link.sendTarvexMessage(true, kRead, repeat));
        QVERIFY(!r.link.state().replyValid);
        QCOMPARE(int(r.port.writes().size()), attempts);
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{linkmsg::kNoResponse});
        QVERIFY(!r.link.state().bidirectional());
        QCOMPARE(r.link.failedReplies(), std::uint64_t(1));
        QCOMPARE(r.link.lastFailure(), std::string(linkmsg::kNoResponseReason));
        // A silent board: one reply window per attempt, nothing more.
        QVERIFY(r.clock.now() - start <= attempts * Link::kReplyWindow);
        QCOMPARE(int(r.link.trafficLog().lines().size()), attempts - 1);
    }

    // The answer to the first attempt comes after its window, while the
    // repeat waits: it carries the first attempt's sequence bit and is not
    // taken for the repeat's answer.
    void lateAnswerDuringTheRepeat_isNotTakenForItsAnswer() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.port.queueAfter(2500ms, goodReply(0x43, {112, 8, 5}));
        int writes = 0;
        r.port.setResponder([&](std::span<const uint8_t>) -> Bytes {
            if (writes++ == 1) r.port.queueAfter(600ms, goodReply(0x03, {112, 8, 6}));
            return {};
        });
        QVERIFY(r.link.sendTarvexMessage(true, kRead, Repeat::IfNoGoodReply));
        QVERIFY(r.link.state().replyValid);
        QCOMPARE(int(r.link.state().replyBuffer[4]), 6);
        QCOMPARE(writes, 2);
        QVERIFY(r.prompts.entries.empty());
    }

    // Without "Bidirectional Comm." nothing tells a good write from a lost
    // one, so it is sent once.
    void withoutReplies_aWriteGoesOutOnce() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.link.state().setBidirectional(false);
        QVERIFY(r.link.sendTarvexMessage(false, {96, 4, 1, 2}, Repeat::IfNoGoodReply));
        QCOMPARE(r.port.writes().size(), std::size_t(1));
        QVERIFY(r.prompts.entries.empty());
    }

    // Tunnelled, an interface that does not answer the request is asked
    // again, without "No answer from Corvan" in between; the traffic log
    // shows the repeat between the frames.
    void tunnelled_unansweredRequestIsSentAgain() {
        LinkRig r;
        r.store.moduleAddress = 2;
        r.link.state().setTunnelling(true);
        int writes = 0;
        r.port.setResponder([&](std::span<const uint8_t>) -> Bytes {
            switch (writes++) {
            case 0: return {};                                       // lost
            case 1: return interfaceAnswer({});                      // acknowledgement
            default: return interfaceAnswer({0, 98, 0x62, 112, 8});  // the board's reply
            }
        });
        QVERIFY(r.link.sendTarvexMessage(true, kRead, Repeat::IfNoGoodReply));
        QVERIFY(r.link.state().replyValid);
        QCOMPARE(int(r.link.state().replyBuffer[2]), 112);
        QVERIFY(r.prompts.entries.empty());
        QCOMPARE(writes, 3);
        const auto& lines = r.link.trafficLog().lines();
        QCOMPARE(lines.size(), std::size_t(2 + 1 + 2 + 2));  // frame, no answer, repeat, two exchanges
        QCOMPARE(lines[1], std::string());
        QCOMPARE(lines[2], repeatLine(2));
    }
};

TARVEX_LINK_SUITE(TestRepeat);
#include "tst_Repeat.moc"
