// Fault injection, wire pacing and the frame log of the simulated line,
// seen through the in-process port with a fake clock.
#include "SimRig.h"
#include "SimTests.h"
#include "SimulatedBoardPort.h"

#include <chrono>

using namespace tarvex;
using namespace tarvex::sim;
using namespace tarvex::sim::test;
using namespace std::chrono_literals;

namespace {

// Runs the simulated line through its in-process port on a fake clock, with faults given as text
// such as "drop:2". The rig synchronises the board when built; an exchange then writes one read
// with alternating sequence bits and collects whatever arrives in two simulated seconds. Tests
// compare those bytes with a reply built by hand, and some also check the clock, the port's state
// or the line's counters. Waiting moves the fake clock, so delays of seconds cost no real time and
// arrival times can be compared exactly.
struct PortRig {
    explicit PortRig(const std::string& faults, LineConfig config = {}) {
        std::string error;
        auto plan = parseFaultSpec(faults, error);
        if (!plan) QTest::qFail(error.c_str(), __FILE__, __LINE__);
        // Replaces any faults in the passed configuration. After a parse error the failure is
        // already recorded, and an empty plan lets the rig finish building.
        config.faults = plan.value_or(FaultPlan{});
        port = std::make_unique<SimulatedBoardPort>(clock, config);
        port->write(concat({kSyncBurst, {0x03, 0xC0, 0xBD}}));
    }

    // Writes one read request (alternating sequence bits) and collects what
    // arrives within two seconds, as the tool's receive loop would.
    Bytes exchange(const Bytes& payload = {112, 4}) {
        // The first request after synchronising carries 0x40, so replies start with 0x43, then
        // 0x03, and so on in turn.
        sequence = sequence == 0x40 ? 0x00 : 0x40;
        lastFirst = uint8_t(sequence + 3);
        // Collecting goes ahead even if the write failed; on a closed port it returns nothing at
        // once.
        written = port->write(requestFrame(0, sequence, true, payload));
        return collect();
    }
    Bytes collect() {
        const TimePoint deadline = clock.now() + 2s;
        Bytes got;
        // One successful wait does not end the collection. The loop goes on until a wait fails, so
        // late or extra bytes are caught, and on an open port the clock ends at the deadline.
        while (port->waitForBytes(deadline))
            while (auto b = port->readByte()) got.push_back(*b);
        return got;
    }

    FakeClock clock;
    std::unique_ptr<SimulatedBoardPort> port;
    uint8_t sequence = 0x00;
    uint8_t lastFirst = 0;
    bool written = false;
};

// The expected answer to the default read of 112, 4. 0xE4 announces four data values: the echo F0
// 84 and the item's values 1 and 0. The check byte is computed for the given first byte, so the
// same helper fits both sequence states.
Bytes goodReply(uint8_t first) {
    Bytes f{first, 0xE4, 0xF0, 0x84, 0x81, 0x80};
    appendCheckByte(f);
    return f;
}

}  // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void noFault_eachRequestGetsItsReplyAtOnce() {
        PortRig rig("");
        const TimePoint t0 = rig.clock.now();
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x43)));
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x03)));
        QCOMPARE(rig.clock.now(), t0 + 4s);  // each collect ran to its deadline after the reply
        QCOMPARE(rig.port->line().log().count(Direction::FromTool, FrameKind::Request), std::size_t(2));
        QCOMPARE(rig.port->line().log().count(Direction::ToTool, FrameKind::Reply), std::size_t(2));
        // The burst and reset frame the rig sends at the start do not count as exchanges.
        QCOMPARE(rig.port->line().exchanges(), 2);
    }

    void dropNth_onlyThatReplyIsMissing() {
        PortRig rig("drop:2");
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x43)));
        QCOMPARE(hex(rig.exchange()), QString());
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x43)));
        // The dropped reply is counted too, so fault numbers refer to replies the board produced
        // and not to those that arrived.
        QCOMPARE(rig.port->line().replies(), 3);
    }

    void corruptCheck_onlyTheCheckByteIsWrong() {
        PortRig rig("corrupt:1");
        const Bytes got = rig.exchange();
        const Bytes good = goodReply(0x43);
        QCOMPARE(got.size(), good.size());
        QVERIFY(!sevenBitSumValid(got));
        // Everything before the check byte must be untouched, and the byte itself keeps bit 7, so
        // only the sum reveals the damage.
        QCOMPARE(hex(Bytes(got.begin(), got.end() - 1)), hex(Bytes(good.begin(), good.end() - 1)));
        QVERIFY(got.back() & 0x80);
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x03)));
    }

    void wrongSequence_otherBit_validCheck() {
        PortRig rig("seq:1");
        // The fault changes the sequence bit and the check still fits, so a receiver can notice it
        // only by comparing the first byte with its request.
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x03)));  // asked with 0x40
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x03)));
    }

    void noise_comesBeforeTheReply() {
        PortRig rig("noise:1");
        QCOMPARE(hex(rig.exchange()), hex(concat({Bytes(std::begin(kNoiseBytes), std::end(kNoiseBytes)), goodReply(0x43)})));
    }

    void stale_previousReplyComesFirst() {
        PortRig rig("stale:2");
        // Reads item 5 first, so the stale reply can be told from the real one by its content:
        // three data values, 112, 5 and 2, instead of four.
        rig.exchange({112, 5});
        Bytes previous{0x43, 0xE3, 0xF0, 0x85, 0x82};
        appendCheckByte(previous);
        QCOMPARE(hex(rig.exchange()), hex(concat({previous, goodReply(0x03)})));
    }

    void silent_fromNthReplyOn() {
        PortRig rig("silent:2");
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x43)));
        QCOMPARE(hex(rig.exchange()), QString());
        QCOMPARE(hex(rig.exchange()), QString());
        // Without a number the board is mute from the first reply on. The request is still logged,
        // so it was received and merely left unanswered.
        PortRig mute("silent");
        QCOMPARE(hex(mute.exchange()), QString());
        QCOMPARE(mute.port->line().log().count(Direction::FromTool, FrameKind::Request), std::size_t(1));
    }

    void disconnectAfterN_nextWriteFails_untilOpenedAgain() {
        PortRig rig("disconnect:2");
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x43)));
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x03)));
        // The port stays open after the second reply; only the next write finds the line gone and
        // closes it.
        QVERIFY(rig.port->isOpen());
        rig.exchange();
        QVERIFY(!rig.written);
        QVERIFY(!rig.port->isOpen());
        QVERIFY(!rig.port->lastError().empty());
        QVERIFY(!rig.port->waitForBytes(rig.clock.now() + 1s));
        rig.port->open();
        rig.port->write(concat({kSyncBurst, {0x03, 0xC0, 0xBD}}));
        // The reopened line is synchronised afresh, so the rig's sequence must start over as well
        // for the next request to carry 0x40.
        rig.sequence = 0x00;
        QCOMPARE(hex(rig.exchange()), hex(goodReply(0x43)));
        QVERIFY(rig.written);
    }

    void slowTurnaround_replyArrivesLate() {
        PortRig rig("slow:1500");
        const TimePoint t0 = rig.clock.now();
        rig.port->write(requestFrame(0, 0x40, true, {112, 4}));
        QCOMPARE(rig.port->bytesWaiting(), std::size_t(0));
        QVERIFY(!rig.port->waitForBytes(t0 + 1s));
        // A wait that fails leaves the clock at its deadline, while one that succeeds stops it at
        // the moment of arrival, here 1500 ms after the write.
        QCOMPARE(rig.clock.now(), t0 + 1s);
        QVERIFY(rig.port->waitForBytes(t0 + 2s));
        QCOMPARE(rig.clock.now(), t0 + 1500ms);
        // Without pacing the whole reply becomes available at the same instant.
        QCOMPARE(rig.port->bytesWaiting(), goodReply(0x43).size());
    }

    void pacing_elevenBitsPerByte() {
        LineConfig config;
        config.pace = true;
        config.baud = 19200;
        PortRig rig("", config);
        // One byte takes eleven bit times: 11,000,000,000 / 19200 = 572,916 ns, rounded down.
        const Duration bit11 = std::chrono::nanoseconds(11'000'000'000LL / 19200);
        // The rig's opening 12 bytes would take about 6.9 ms on the paced line and would otherwise
        // delay the request measured below.
        rig.clock.advance(1s);  // let the burst and reset frame drain from the line
        const TimePoint t0 = rig.clock.now();
        rig.port->write(requestFrame(0, 0x40, true, {112, 4}));  // 5 bytes out, 7 back
        QVERIFY(rig.port->waitForBytes(t0 + 2s));
        // Five request bytes and the first reply byte make six byte times, 3,437,496 ns. Just that
        // one byte is waiting then; the other six follow at the line's pace.
        QCOMPARE(rig.clock.now(), t0 + 6 * bit11);
        QCOMPARE(rig.port->bytesWaiting(), std::size_t(1));
        Bytes got = rig.collect();
        QCOMPARE(got.size(), std::size_t(7));
        QVERIFY(!rig.port->waitForBytes(rig.clock.now()));
    }

    void interfaceAnswers_takeTheSameFaults() {
        LineConfig config;
        config.busInterface = InterfaceConfig{};
        // Fault numbers count interface answers just like board replies: the first is lost, the
        // second damaged and the third arrives intact.
        PortRig rig("drop:1,corrupt:2", config);
        rig.port->write(interfaceFrame({1, 2}));
        QCOMPARE(hex(rig.collect()), QString());
        rig.port->write(interfaceFrame({1, 2}, 1));
        const Bytes got = rig.collect();
        // The damaged answer keeps its full length of header, four values and check byte, so
        // parseAnswer rejects it for its sum and not for its size.
        QCOMPARE(got.size(), std::size_t(6));
        QVERIFY(!parseAnswer(got));
        rig.port->write(interfaceFrame({1, 2}));
        QCOMPARE(hex(*parseAnswer(rig.collect())), hex({1, 2, 0x1A, 0}));
        QCOMPARE(rig.port->line().log().count(Direction::FromTool, FrameKind::InterfaceFrame), std::size_t(3));
    }

    void faultSpec_parsing_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << true << 0;
        QTest::newRow("one") << "drop:3" << true << 1;
        // Each kind of fault appears once. Silent may stand without a number and disconnect
        // accepts 0, whereas drop needs a number of at least 1.
        QTest::newRow("several") << "corrupt:2,seq:1,noise:4,stale:2,silent,disconnect:0,slow:250" << true << 7;
        QTest::newRow("unknown") << "explode:1" << false << 0;
        QTest::newRow("missing number") << "drop" << false << 0;
        QTest::newRow("zero reply") << "drop:0" << false << 0;
        QTest::newRow("junk number") << "slow:12ms" << false << 0;
        QTest::newRow("negative") << "noise:-1" << false << 0;
    }
    void faultSpec_parsing() {
        QFETCH(QString, spec);
        QFETCH(bool, ok);
        QFETCH(int, count);
        std::string error;
        const auto plan = parseFaultSpec(spec.toStdString(), error);
        QCOMPARE(plan.has_value(), ok);
        // The error text must be filled exactly when parsing fails, so callers can rely on either
        // sign.
        QCOMPARE(error.empty(), ok);
        // The count is compared only for a plan that parsed; the 0 in the failing rows is a
        // filler.
        if (plan) QCOMPARE(int(plan->faults.size()), count);
    }
};

int runFaultTests(int argc, char** argv) {
    TestFaults t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Faults.moc"
