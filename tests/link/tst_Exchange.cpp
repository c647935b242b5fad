// The direct-link request/reply routine.
#include "LinkMessages.h"
#include "LinkRig.h"
#include "LinkTests.h"
#include "TarvexReplyReceiver.h"

#include <chrono>

using namespace tarvex;
using namespace tarvex::test;
using namespace std::chrono_literals;

// Exercises requests over the rig's scripted port and fake clock. Setting linkSequence to 0x40
// marks the link as already synchronised, so a request goes out without burst or reset, and with
// module address 0 its first byte is 0x43. The result of sendTarvexMessage and replyValid are
// separate: an exchange can return true and still leave replyValid false. Slots ending in _data
// supply the rows for the test of the same name.
class TestExchange : public QObject {
    Q_OBJECT
private slots:
    // The first byte combines the sequence bit, the module address shifted left by two and the low
    // bits 3: 0x40 + 0x14 + 0x03 = 0x57 for address 5. The scripted replies must alternate 0x57,
    // 0x17, 0x57, because a reply has to carry the sequence bit of its request.
    void workedExample_moduleFive_burstResetThenAlternatingSequence() {
        LinkRig r;
        r.store.moduleAddress = 5;
        r.port.replyAfterNextWrite(goodReply(0x57, {112, 8, 1}));
        r.port.replyAfterNextWrite(goodReply(0x17, {112, 8, 1}));
        r.port.replyAfterNextWrite(goodReply(0x57, {112, 8, 1}));

        // The header 0xE2 is 0x80 + 0x40 + the reply bit 0x20 + 2 data bytes; 112 and 8 travel as
        // 0xF0 and 0x88, since each byte after the first has its top bit set.
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(hex(r.port.writes().at(0)),
                 hex(concat({syncAndReset(5), {0x57, 0xE2, 0xF0, 0x88, 0xCF}})));
        // Skips the nine burst bytes to look at the three-byte reset frame alone. It carries
        // address 5 with the sequence bit clear, hence 0x17.
        QCOMPARE(hex(Bytes(r.port.writes()[0].begin() + 9, r.port.writes()[0].begin() + 12)),
                 QString("17 C0 A9"));
        QVERIFY(r.link.state().replyValid);
        // linkSequence holds the bit for the next request, so it has already flipped to 0 after a
        // request sent with 0x40.
        QCOMPARE(int(r.link.state().linkSequence), 0x00);

        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(hex(r.port.writes().at(1)), QString("17 E2 F0 88 8F"));
        QVERIFY(r.link.state().replyValid);

        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(hex(r.port.writes().at(2)), QString("57 E2 F0 88 CF"));
        QVERIFY(r.link.state().replyValid);
        QVERIFY(r.prompts.entries.empty());
    }

    // The extended address adds 0x10 to the header, giving 0xF2, and puts one byte, 0x80 + 3,
    // between the header and the data. The count in the low four bits stays at 2, because it
    // covers data bytes only.
    void workedExample_extendedAddress() {
        LinkRig r;
        r.store.extendedAddress = 3;
        r.link.state().setExtendedAddressing(true);
        r.port.replyAfterNextWrite(goodReply(0x43, {112, 0}, 3));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 0}));
        QCOMPARE(hex(r.port.written()), hex(concat({syncAndReset(0), {0x43, 0xF2, 0x83, 0xF0, 0x80, 0xD8}})));
        QVERIFY(r.link.state().replyValid);
        QVERIFY(r.prompts.entries.empty());
        QCOMPARE(int(r.link.state().replyBuffer[2]), 112);  // ext byte not stored
    }

    // Attaching a port, even the same one again, puts the link back to unsynchronised, so the next
    // request must repeat burst and reset and start over with sequence bit 0x40. The second
    // request is just five bytes: first byte, header, two data bytes and check byte.
    void unsynchronisedAgain_afterSetPort_repeatsBurst() {
        LinkRig r;
        r.link.state().setBidirectional(false);
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        QCOMPARE(r.port.writes().at(1).size(), std::size_t(5));  // no burst on the second
        r.link.setPort(&r.port);
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        QCOMPARE(hex(r.port.writes().at(2)),
                 hex(concat({syncAndReset(0), directRequestFrame(0x40, 0, false, false, 0, std::vector<int>{96, 1})})));
    }

    // With bidirectional off, the caller's wish for a reply is overridden: the header is 0xC2
    // instead of 0xE2. The sequence bit still flips, as it does for a request that is answered.
    void bidirectionalOff_writesHeaderWithoutReplyBit_andDoesNotWait() {
        LinkRig r;
        r.link.state().setBidirectional(false);
        r.link.state().linkSequence = 0x40;
        // Preset to true so that the check below shows the request clearing the result of an
        // earlier exchange.
        r.link.state().replyValid = true;
        const auto t0 = r.clock.now();
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        // The number is formatted in lower case, so toUpper is needed to match the upper-case
        // output of hex.
        QCOMPARE(hex(r.port.written()), QString("43 C2 F0 88 %1").arg(checkByte(Bytes{0x43, 0xC2, 0xF0, 0x88}), 2, 16, QChar('0')).toUpper());
        QVERIFY(!r.link.state().replyValid);
        QCOMPARE(r.clock.now(), t0);
        QCOMPARE(r.port.waitCount(), 0);
        QCOMPARE(int(r.link.state().linkSequence), 0x00);
    }

    // The header has four bits for the data count, so 15 values are the most a frame can carry and
    // 16 is the first size refused.
    void sizeSixteen_overrunMessage_nothingWritten() {
        LinkRig r;
        std::vector<int> p(16, 1);
        QVERIFY(!r.link.sendTarvexMessage(true, p));
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{"SendTarvexMessage: Message Size Overrun, size = 16"});
        QVERIFY(r.port.writes().empty());
    }

    // A closed port and a null port take the same path: the request returns false with the same
    // prompt, and no write is attempted.
    void noPort_or_closedPort_selectCommunicationsPort() {
        LinkRig r;
        r.port.close();
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 0}));
        r.link.setPort(nullptr);
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 0}));
        QCOMPARE(r.prompts.texts(),
                 (std::vector<std::string>{"Select communications port", "Select communications port"}));
        QVERIFY(r.port.writes().empty());
    }

    // On the direct link a value is sent as 0x80 + value, which leaves seven bits: 0 to 127. The
    // rows take 128 as the first value too large and -1 as the first too small, and one row shows
    // that tunnelling refuses 200 as well.
    void valueThatCannotBeEncoded_refusesWholeRequest_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("tunnelled");
        QTest::newRow("233 direct") << 233 << false;
        QTest::newRow("128 direct") << 128 << false;
        QTest::newRow("-1 direct") << -1 << false;
        QTest::newRow("200 tunnelled") << 200 << true;
    }
    void valueThatCannotBeEncoded_refusesWholeRequest() {
        QFETCH(int, value);
        QFETCH(bool, tunnelled);
        LinkRig r;
        r.link.state().setTunnelling(tunnelled);
        QVERIFY(!r.link.sendTarvexMessage(false, {96, 4, 65, value, 66}));
        QVERIFY(r.port.writes().empty());
        // The position in the message counts from one: the bad value has index 3 in the payload
        // and is reported as position 4.
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{"SendTarvexMessage: Value Out Of Range, value = " +
                                                             std::to_string(value) + ", position = 4"});
        // The refusal comes before any change of link state, so the next acceptable request still
        // begins with burst and reset.
        QCOMPARE(int(r.link.state().linkSequence), int(kLinkUnsynchronised));  // untouched
    }

    // The address has four bits in the first byte. 16 shifted left by two would be 0x40, the
    // sequence bit, so 15 is the highest address that fits. The message counts addresses from one
    // and therefore says 17.
    void moduleAddressAboveDirectRange_refused() {
        LinkRig r;
        r.store.moduleAddress = 16;
        QVERIFY(!r.link.sendTarvexMessage(false, {96, 1}));
        QVERIFY(r.port.writes().empty());
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{"Module Address out of range, address = 17"});
    }

    void replyValidation_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("messages");
        const std::vector<int> fifteen(15, 1);
        const QString invalid = "Invalid response received, \r\nReceived: Addr = %1 Header = %2\r\nExpected: Addr = 3 Header > 95 ";
        // 96 is 0x60, a reply with no data bytes, and the lowest header accepted.
        QTest::newRow("header 96 valid") << boardReply(0x43, 96, {}) << true << QStringList();
        // 95 = 0x5F: eXtended byte flag and 15 data bytes, but bit 5 clear.
        QTest::newRow("header 95 invalid")
            << boardReply(0x43, 95, fifteen, 0) << false
            << QStringList{"Unexpected eXtended Address Byte 0", invalid.arg(67).arg(95)};
        // 0x03 differs from the request's 0x43 only in the sequence bit, which is enough to reject
        // the reply. The 98 in the message is the header 0x62 without its top bit.
        QTest::newRow("other sequence bit") << goodReply(0x03, {112, 8}) << false
                                            << QStringList{invalid.arg(3).arg(98)};
        // 0x47 is 0x40 + 0x04 + 0x03, a reply from module address 1 where 0 was asked.
        QTest::newRow("other address") << goodReply(0x47, {112, 8}) << false << QStringList{invalid.arg(71).arg(98)};
        // A frame starts with a byte whose top bit is clear. The three noise bytes all have it
        // set, so the receiver passes over them.
        QTest::newRow("noise before start byte ignored")
            << concat({{0xFF, 0x85, 0xAA}, goodReply(0x43, {112, 8})}) << true << QStringList();
        QTest::newRow("start byte mid-frame abandons the frame")
            << concat({{0x43, 0xE2, 0xF0}, goodReply(0x43, {112, 8})}) << true << QStringList();
        // Flipping bit 0 spoils the check but leaves the top bit alone, so the byte is not taken
        // for the start of a new frame.
        Bytes bad = goodReply(0x43, {112, 8});
        bad.back() ^= 0x01;
        QTest::newRow("bad check then good repetition") << concat({bad, goodReply(0x43, {112, 9})}) << true
                                                        << QStringList();
    }
    void replyValidation() {
        QFETCH(Bytes, input);
        QFETCH(bool, valid);
        QFETCH(QStringList, messages);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.port.replyAfterNextWrite(input);
        // The call returns true for the invalid rows too; callers have to look at replyValid
        // before using the buffer.
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(r.link.state().replyValid, valid);
        // A reply that arrives but fails validation does not switch bidirectional off; only
        // silence for the whole window does that.
        QVERIFY(r.link.state().bidirectional());
        QStringList shown;
        for (const auto& t : r.prompts.texts()) shown << QString::fromStdString(t);
        QCOMPARE(shown, messages);
        QCOMPARE(int(r.link.state().linkSequence), 0x00);
    }

    // The reply window is 2 s, and the two rows put the good repetition 100 ms before and after
    // its end. A frame with a bad check byte is dropped without a prompt and the wait goes on.
    void badCheck_goodRepetitionLaterInsideWindow_accepted_outsideWindow_noResponse_data() {
        QTest::addColumn<int>("repeatAfterMs");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1.9 s") << 1900 << true;
        QTest::newRow("2.1 s") << 2100 << false;
    }
    void badCheck_goodRepetitionLaterInsideWindow_accepted_outsideWindow_noResponse() {
        QFETCH(int, repeatAfterMs);
        QFETCH(bool, valid);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        Bytes bad = goodReply(0x43, {112, 8, 5});
        bad.back() ^= 0x02;
        r.port.queueAfter(100ms, bad);
        r.port.queueAfter(std::chrono::milliseconds(repeatAfterMs), goodReply(0x43, {112, 8, 5}));
        const auto t0 = r.clock.now();
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(r.link.state().replyValid, valid);
        QCOMPARE(r.link.state().bidirectional(), valid);
        if (!valid) {
            QCOMPARE(r.prompts.texts(),
                     std::vector<std::string>{"No response received, resetting bidirectional communication"});
            // The bad frame at 100 ms leaves the deadline where it was: the wait ends 2 s after
            // the request, not 2.1 s.
            QCOMPARE(r.clock.now() - t0, Duration(2s));
        }
    }

    // The first three bytes come at 1.5 s and the rest at 2.5 s. If incoming bytes restarted the
    // window, it would run to 3.5 s and the frame would complete; as it is, the wait stops at 2 s
    // with half a frame.
    void windowIsNotRestartedByIncomingBytes() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        const Bytes reply = goodReply(0x43, {112, 8, 5});
        r.port.queueAfter(1500ms, Bytes(reply.begin(), reply.begin() + 3));
        r.port.queueAfter(2500ms, Bytes(reply.begin() + 3, reply.end()));
        const auto t0 = r.clock.now();
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.state().replyValid);
        QCOMPARE(r.clock.now() - t0, Duration(2s));
    }

    void cancelDuringTheWait_endsItWithinAPollWithoutAMessage_data() {
        QTest::addColumn<bool>("tunnelled");
        QTest::newRow("direct link") << false;
        QTest::newRow("tunnelled") << true;
    }
    void cancelDuringTheWait_endsItWithinAPollWithoutAMessage() {
        QFETCH(bool, tunnelled);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.link.state().setTunnelling(tunnelled);
        const TimePoint t0 = r.clock.now();
        // The cancel comes well inside the 2 s window, so a wait that ended by time-out would fail
        // the upper bound checked below.
        const TimePoint pressed = t0 + 730ms;  // the board stays silent
        r.link.setCancelCheck([&] { return r.clock.now() >= pressed; });
        r.link.sendTarvexMessage(true, {112, 8});
        QVERIFY(!r.link.state().replyValid);
        QVERIFY(r.clock.now() >= pressed);
        QVERIFY(r.clock.now() <= pressed + Link::kCancelPoll);
        QVERIFY(r.prompts.entries.empty());          // the operation tells, not the link
        QVERIFY(r.link.state().bidirectional());     // not taken for a silent board
        // A cancelled wait is not counted as a failed reply.
        QCOMPARE(r.link.failedReplies(), std::uint64_t(0));
        QCOMPARE(r.port.writes().size(), std::size_t(1));
    }

    // Having a cancel check splits the wait into short ones. The pieces must still add up to the
    // reply window exactly, and the usual no-response prompt must follow.
    void cancelCheck_keepsTheDeadlineOfTheWait() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.link.setCancelCheck([] { return false; });
        const TimePoint t0 = r.clock.now();
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(r.clock.now() - t0, Duration(Link::kReplyWindow));
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{linkmsg::kNoResponse});
        // 2000 / 50 asks for at least 40 waits, one for every 50 ms of the 2 s window.
        QVERIFY(r.port.waitCount() >= 2000 / 50);  // it woke to look at the flag
    }

    // The time-out turns bidirectional off, and listeners hear of that one change only. The second
    // request then goes out with header 0xC2 and does not wait, so there is still just one prompt
    // at the end.
    void noReply_unticksBidirectional_nextRequestWithoutReplyBit() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        std::vector<std::pair<LinkState::Flag, bool>> changes;
        const ListenerHandle listening =
            r.link.state().addListener([&](LinkState::Flag f, bool on) { changes.push_back({f, on}); });
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.state().replyValid);
        QVERIFY(!r.link.state().bidirectional());
        QCOMPARE(changes.size(), std::size_t(1));
        QCOMPARE(changes[0].first, LinkState::Flag::Bidirectional);
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(int(r.port.writes().at(1).at(1)), 0xC2);
        QCOMPARE(r.prompts.texts().size(), std::size_t(1));
    }

    // The largest reply fills indexes 0 to 16: first byte, header and 15 data bytes, all without
    // the added top bit, so the header 0xEF is stored as 0x6F. Index 17 keeping its 0x55 filler
    // shows that the check byte is not written behind the data.
    void fifteenDataBytes_fillIndexesTwoToSixteen_checkNotStored() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.link.state().replyBuffer.fill(0x55);
        std::vector<int> data;
        for (int i = 0; i < 15; ++i) data.push_back(10 + i);
        r.port.replyAfterNextWrite(goodReply(0x43, data));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(r.link.state().replyValid);
        const auto& rb = r.link.state().replyBuffer;
        QCOMPARE(int(rb[0]), 0x43);
        QCOMPARE(int(rb[1]), 0x6F);
        for (int i = 0; i < 15; ++i) QCOMPARE(int(rb[std::size_t(2 + i)]), 10 + i);
        QCOMPARE(int(rb[17]), 0x55);
    }

    // The text lists the stored bytes, so the top bits and the check byte are missing, and values
    // are not padded: 8 appears as [8], not [08].
    void textResponse_bracketedHexOfReplyBytes() {
        LinkRig r;
        r.store.moduleAddress = 5;
        r.link.state().linkSequence = 0x40;
        r.port.replyAfterNextWrite(boardReply(0x57, 0x62, {0x70, 0x08}));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(QString::fromStdString(r.link.state().textResponse), QString("[57] [62] [70] [8]"));
        // replaced, not appended
        r.port.replyAfterNextWrite(boardReply(0x17, 0x60, {}));
        // The second reply has to start with 0x17, since the first exchange flipped the sequence
        // bit.
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(QString::fromStdString(r.link.state().textResponse), QString("[17] [60]"));
    }

    // With no failure before it, a request leaves waiting input alone. The old 0x03 frame is read
    // first and rejected, and the real 0x43 answer remains unread in the port.
    void staleInputIsNotDiscarded_failsAddressCheck() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.port.queue(goodReply(0x03, {112, 8}));  // left over from an earlier exchange
        r.port.replyAfterNextWrite(goodReply(0x43, {112, 8}));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.state().replyValid);
        QCOMPARE(r.port.discardCount(), 0);
    }

    // The answer that belonged to a failed exchange turns up late; the next
    // request drops it instead of taking it for its own answer, so the
    // exchanges after it are not all one reply behind.
    void afterAFailedReply_itsLateAnswerIsDropped_nextExchangeValid_data() {
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("stale reply first") << false;
        QTest::newRow("answer after the window") << true;
    }
    void afterAFailedReply_itsLateAnswerIsDropped_nextExchangeValid() {
        QFETCH(bool, timedOut);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        if (timedOut) {
            // Due 500 ms after the 2 s window closes, so the first request times out.
            r.port.queueAfter(2500ms, goodReply(0x43, {112, 8}));
        } else {
            r.port.queue(goodReply(0x03, {112, 8}));  // stale: the reply before ours
            r.port.replyAfterNextWrite(goodReply(0x43, {112, 8}));
        }
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.state().replyValid);
        // The wait ended at 2 s; one more second takes the clock to 3 s, past the arrival at 2.5
        // s.
        if (timedOut) r.clock.advance(1s);  // the late answer has come in
        QVERIFY(r.port.bytesWaiting() > 0);

        // Needed for the timed-out row, where the silence switched bidirectional off; without it
        // the next requests would not ask for a reply.
        r.link.state().setBidirectional(true);
        for (int i = 0; i < 2; ++i) {
            // The failed request used up sequence bit 0x40, so the next two carry 0 and then 0x40.
            // A late 0x43 answer left in the port would be read for the first of them and
            // rejected.
            const uint8_t first = i == 0 ? 0x03 : 0x43;
            r.port.replyAfterNextWrite(goodReply(first, {112, 8}));
            QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
            QVERIFY(r.link.state().replyValid);
        }
        QCOMPARE(r.port.discardCount(), 1);  // once, before the first request after the failure
        // The single prompt belongs to the failed exchange; dropping the late answer is silent.
        QCOMPARE(r.prompts.texts().size(), std::size_t(1));
    }

    // How many more bytes the receiver needs before anything can happen: the
    // port may sleep through that many byte times, so it must never be more
    // than the frame still needs.
    void replyReceiver_bytesToNextEvent_countsDownTheFrame_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QList<int>>("needed");  // before each byte, then after the last
        // Waiting for a start needs 3, the shortest frame: first byte, header and check byte.
        // After the header the count is exact, here two data bytes plus the check byte, and 0
        // means a complete frame.
        QTest::newRow("two data bytes") << goodReply(0x43, {112, 8}) << QList<int>{3, 2, 3, 2, 1, 0};
        QTest::newRow("no data") << goodReply(0x43, {}) << QList<int>{3, 2, 1, 0};
        // After the header the count is only 1, because the eXtended address byte is an event of
        // its own; the data byte and check byte then make 2.
        QTest::newRow("eXtended address byte")
            << goodReply(0x43, {112}, 5) << QList<int>{3, 2, 1, 2, 1, 0};
        // Noise leaves the count at 3. The header 0xE5 announces five data bytes, so 6 are needed,
        // until the new start byte brings the count back to 2.
        QTest::newRow("noise, then a frame abandoned by a start byte")
            << concat({{0xFF}, {0x43, 0xE5}, goodReply(0x43, {1})}) << QList<int>{3, 3, 2, 6, 2, 2, 1, 0};
        Bytes bad = goodReply(0x43, {1});
        bad.back() ^= 0x01;
        QTest::newRow("bad check byte, back to waiting") << bad << QList<int>{3, 2, 2, 1, 3};
    }
    void replyReceiver_bytesToNextEvent_countsDownTheFrame() {
        QFETCH(Bytes, bytes);
        QFETCH(QList<int>, needed);
        TarvexReplyReceiver::Buffer buffer{};
        TarvexReplyReceiver rx(buffer, true, 5);
        // Taken before the first byte and after each one, so the list is one entry longer than the
        // input.
        QList<int> seen{rx.bytesToNextEvent()};
        for (uint8_t b : bytes) {
            rx.feed(b);
            seen << rx.bytesToNextEvent();
        }
        QCOMPARE(seen, needed);
    }

    // An eXtended address byte that is unexpected or wrong brings up a message but does not reject
    // the reply, unlike a wrong first byte.
    void extendedAddressByteInReply_data() {
        QTest::addColumn<bool>("useX");
        QTest::addColumn<int>("ourExt");
        QTest::addColumn<int>("replyExt");
        QTest::addColumn<QString>("message");
        QTest::newRow("not using eXtended") << false << 0 << 7 << "Unexpected eXtended Address Byte 7";
        QTest::newRow("wrong eXtended") << true << 3 << 9
                                        << "Incorrect eXtended Address byte \r\nReceived 9 Expected 3";
        QTest::newRow("matching eXtended") << true << 3 << 3 << QString();
    }
    void extendedAddressByteInReply() {
        QFETCH(bool, useX);
        QFETCH(int, ourExt);
        QFETCH(int, replyExt);
        QFETCH(QString, message);
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.link.state().setExtendedAddressing(useX);
        r.store.extendedAddress = uint8_t(ourExt);
        r.port.replyAfterNextWrite(goodReply(0x43, {112, 8, 42}, replyExt));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        // Reception goes on after either message: the data are taken.
        QVERIFY(r.link.state().replyValid);
        // The third data byte sits at index 4 even though the frame has an eXtended address byte,
        // as that byte takes no place in the buffer.
        QCOMPARE(int(r.link.state().replyBuffer[4]), 42);
        if (message.isEmpty())
            QVERIFY(r.prompts.entries.empty());
        else
            QCOMPARE(r.prompts.texts(), std::vector<std::string>{message.toStdString()});
    }

    // Losing the port counts as a failure of the request itself, so the call returns false,
    // whereas a silent board gives true with replyValid false. The link closes the port, and the
    // next request therefore gets the prompt to select one.
    void portVanishesMidWait_failsWithMessage_closesPort_doesNotWaitOut() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        r.port.vanishOnWait("Input/output error");
        const auto t0 = r.clock.now();
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.state().replyValid);
        QVERIFY(!r.link.portOpen());
        // The clock has not moved: the wait ended at once instead of running through the window.
        QCOMPARE(r.clock.now(), t0);
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{
                                        "The communications port is no longer available\r\nInput/output error"});
        QVERIFY(r.link.state().bidirectional());  // the board is not to blame
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(r.prompts.texts().back(), std::string("Select communications port"));
    }

    // No reply is asked for, so the loss is noticed by the write alone and handled like one during
    // a wait.
    void writeFails_failsWithMessage_portClosed() {
        LinkRig r;
        r.port.injectWriteError("No such device");
        QVERIFY(!r.link.sendTarvexMessage(false, {96, 1}));
        QVERIFY(!r.link.portOpen());
        QCOMPARE(r.prompts.texts(),
                 std::vector<std::string>{"The communications port is no longer available\r\nNo such device"});
    }

    // Sends the nine burst bytes without a reset frame. On a closed port it does nothing and stays
    // quiet, where a request would prompt for a port.
    void sendLinkSync_writesBurstOnlyWhenOpen() {
        LinkRig r;
        r.link.sendLinkSync();
        QCOMPARE(hex(r.port.written()), QString("00 00 00 FF FF FF AA AA AA"));
        r.port.close();
        r.link.sendLinkSync();
        QCOMPARE(r.port.writes().size(), std::size_t(1));
        QVERIFY(r.prompts.entries.empty());
    }
};

// Defines a static object whose constructor adds this suite to the list before main walks through
// it, so main needs no mention of the class.
TARVEX_LINK_SUITE(TestExchange);
#include "tst_Exchange.moc"
