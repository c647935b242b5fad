// Bus-interface frames, their traffic log, and the tunnelled request path.
#include "InterfaceFrameReceiver.h"
#include "LinkMessages.h"
#include "LinkRig.h"
#include "LinkTests.h"

#include <chrono>

using namespace tarvex;
using namespace tarvex::test;
using namespace std::chrono_literals;

namespace {
std::vector<std::string> logLines(Link& link) {
    const auto& l = link.trafficLog().lines();
    return {l.begin(), l.end()};
}
}  // namespace

// Qt Test runs each private slot as a case of its own, and a slot named X_data supplies the rows
// for slot X. Cases that send build a fresh LinkRig, so no toggle or log line carries over.
// Answers are queued before the call, since they belong to the next write.
class TestInterfaceFrame : public QObject {
    Q_OBJECT
private slots:
    // Worked example. The poll has no data: header 0x28 and check 0xD8 add up to 0x100. In the
    // answer, 0x2A means two data bytes, 0x81 and 0x82 carry 1 and 2 with bit 7 set, and all four
    // bytes add up to 0x200, so the low seven bits of the sum are zero.
    void poll_workedExample_frameLogAndAnswer() {
        LinkRig r;
        r.port.replyAfterNextWrite({0x2A, 0x81, 0x82, 0xD3});
        QVERIFY(r.link.sendInterfaceFrame({}));
        QCOMPARE(hex(r.port.written()), QString("28 D8"));
        // The log drops bit 7 and doesn't pad data bytes: 0x81 and 0x82 become 1 and 2, and the
        // check 0xD3 becomes 53.
        QCOMPARE(logLines(r.link), (std::vector<std::string>{"> 2858", "< 2A1253"}));
        QCOMPARE(QString::fromStdString(r.link.trafficLog().text()), QString("> 2858\r\n< 2A1253\r\n"));
        // Index 0 holds the data length, the data follow from index 1, and the check without bit 7
        // comes right after them.
        const auto& rb = r.link.state().replyBuffer;
        QCOMPARE(int(rb[0]), 2);
        QCOMPARE(int(rb[1]), 1);
        QCOMPARE(int(rb[2]), 2);
        QCOMPARE(int(rb[3]), 0x53);
        QCOMPARE(int(rb[4]), 0);
        QCOMPARE(int(r.link.state().interfaceToggle), 1);
        QCOMPARE(r.port.discardCount(), 1);
    }

    // Bits 0 to 2 hold the length modulo eight, 0x40 is the toggle, and the bits between select
    // the group: 0x28 for 0 to 7, 0x00 for 8 to 15, 0x10 from 16 on. Length 16 with toggle 1 is
    // 0x10 + 0 + 0x40 = 0x50. The rows stand on both sides of each group change.
    void headerCoding_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("toggle");
        QTest::addColumn<int>("header");
        QTest::newRow("poll t1") << 0 << 1 << 0x68;
        QTest::newRow("L7 t0") << 7 << 0 << 0x2F;
        QTest::newRow("L8 t0") << 8 << 0 << 0x00;
        QTest::newRow("L8 t1") << 8 << 1 << 0x40;
        QTest::newRow("L15 t0") << 15 << 0 << 0x07;
        QTest::newRow("L16 t0") << 16 << 0 << 0x10;
        QTest::newRow("L16 t1") << 16 << 1 << 0x50;
    }
    void headerCoding() {
        QFETCH(int, length);
        QFETCH(int, toggle);
        QFETCH(int, header);
        QCOMPARE(int(interfaceHeader(length, toggle)), header);
        // what the interface decodes from it is the same length
        QCOMPARE(interfaceDataLength(uint8_t(header)), length);
    }

    void pollWithToggleOne_writes68_98_thenToggleZero() {
        LinkRig r;
        r.link.state().interfaceToggle = 1;
        r.port.replyAfterNextWrite(interfaceAnswer({}));
        r.port.replyAfterNextWrite(interfaceAnswer({}));
        QVERIFY(r.link.sendInterfaceFrame({}));
        QVERIFY(r.link.sendInterfaceFrame({}));
        QCOMPARE(hex(r.port.writes().at(0)), QString("68 98"));
        QCOMPARE(hex(r.port.writes().at(1)), QString("28 D8"));
    }

    // Decoding also takes group 0x18 as a length below eight, so 0x1B gives 3. 0x05 gives 8 + 5 =
    // 13 and 0x17 gives 16 + 7 = 23. The toggle bit in 0x68 must not change the length.
    void receivedHeaderDecoding_data() {
        QTest::addColumn<int>("header");
        QTest::addColumn<int>("length");
        QTest::newRow("0x1B") << 0x1B << 3;
        QTest::newRow("0x05") << 0x05 << 13;
        QTest::newRow("0x17") << 0x17 << 23;
        QTest::newRow("0x68 toggle ignored") << 0x68 << 0;
    }
    void receivedHeaderDecoding() {
        QFETCH(int, header);
        QFETCH(int, length);
        QCOMPARE(interfaceDataLength(uint8_t(header)), length);
    }

    // A frame that was sent but not answered still uses up its toggle value, so the second poll
    // carries toggle 1. The missing answer leaves an empty line in the log, which keeps sent and
    // received lines paired.
    void noAnswer_message_emptyLogLine_toggleStillAlternates() {
        LinkRig r;
        QVERIFY(!r.link.sendInterfaceFrame({}));
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{"No answer from Corvan"});
        QCOMPARE(r.prompts.entries[0].icon, PromptIcon::Exclamation);
        QCOMPARE(logLines(r.link), (std::vector<std::string>{"> 2858", ""}));
        r.port.replyAfterNextWrite(interfaceAnswer({}));
        QVERIFY(r.link.sendInterfaceFrame({}));
        QCOMPARE(hex(r.port.writes().at(1)), QString("68 98"));
    }

    // A frame refused for its check or its size gives two prompts, the specific one and then the
    // general one. A frame that merely stops early gives only the general one, though the log
    // still shows what arrived.
    void answerEdgeCases_data() {
        QTest::addColumn<Bytes>("input");
        QTest::addColumn<bool>("good");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("bit-7 bytes before the header ignored")
            << concat({{0x85, 0xFF}, {0x2A, 0x81, 0x82, 0xD3}}) << true << QStringList() << "< 2A1253";
        // A byte with bit 7 clear starts a new frame even in the middle of another.
        QTest::newRow("second header drops the first frame")
            << concat({{0x2A, 0x81}, {0x2A, 0x81, 0x82, 0xD3}}) << true << QStringList() << "< 2A1253";
        // 0xD4 is one above the right check 0xD3, so the sum is 0x201 and its low seven bits are
        // no longer zero.
        QTest::newRow("bad check")
            << Bytes{0x2A, 0x81, 0x82, 0xD4} << false
            << QStringList{"Checksum Error\r\nSize = 2< 2A1254", "No answer from Corvan"} << "< 2A1254";
        QTest::newRow("incomplete") << Bytes{0x2A, 0x81} << false << QStringList{"No answer from Corvan"}
                                    << "< 2A1";
        // Header 0x17 announces 16 + 7 = 23 bytes. The data are zeros with bit 7 set and the check
        // is right, so the size is the only reason for the refusal.
        Bytes tooLong{0x17};
        for (int i = 0; i < 23; ++i) tooLong.push_back(0x80);
        tooLong.push_back(checkByte(tooLong));
        QTest::newRow("23 data bytes do not fit")
            << tooLong << false
            << QStringList{"Answer from Corvan too long, size = 23", "No answer from Corvan"}
            << "< 17" + QString(23, '0') + QString::number(tooLong.back() & 0x7F, 16).toUpper();
    }
    void answerEdgeCases() {
        QFETCH(Bytes, input);
        QFETCH(bool, good);
        QFETCH(QStringList, messages);
        QFETCH(QString, logLine);
        LinkRig r;
        r.port.replyAfterNextWrite(input);
        QCOMPARE(r.link.sendInterfaceFrame({}), good);
        QStringList shown;
        for (const auto& t : r.prompts.texts()) shown << QString::fromStdString(t);
        QCOMPARE(shown, messages);
        QCOMPARE(QString::fromStdString(r.link.trafficLog().lines().back()), logLine);
        // Two prompts mark the refused frames. Their length must read 0, so that a caller doesn't
        // take the data for an answer. The incomplete frame has one prompt and isn't checked here.
        if (messages.size() > 1) QCOMPARE(int(r.link.state().replyBuffer[0]), 0);  // refused frames
    }

    void nineteenDataBytes_fitTheBuffer() {
        LinkRig r;
        std::vector<int> data;
        for (int i = 1; i <= 19; ++i) data.push_back(i);
        r.port.replyAfterNextWrite(interfaceAnswer(data));
        QVERIFY(r.link.sendInterfaceFrame({}));
        const auto& rb = r.link.state().replyBuffer;
        QCOMPARE(int(rb[0]), 19);
        QCOMPARE(int(rb[19]), 19);
        QCOMPARE(int(rb[20]), int(interfaceAnswer(data).back() & 0x7F));
    }

    // The queued bytes are a valid answer, yet the send fails, because old input is discarded
    // before the frame goes out. Otherwise a late answer would be taken for the current one.
    void staleInputDiscardedBeforeEachFrame() {
        LinkRig r;
        r.port.queue({0x2A, 0x81, 0x82, 0xD3});  // an old answer
        QVERIFY(!r.link.sendInterfaceFrame({}));
        QCOMPARE(r.port.discardCount(), 1);
    }

    // Both checks come before anything is written. Data values have seven bits, so 128 is refused,
    // and the reported position counts from 1. Unlike an unanswered frame, a refused one leaves
    // the toggle alone.
    void frameValueOutOfRange_orTooLong_refusedNothingWritten() {
        LinkRig r;
        QVERIFY(!r.link.sendInterfaceFrame({1, 128}));
        std::vector<int> twenty(20, 0);
        QVERIFY(!r.link.sendInterfaceFrame(twenty));
        QCOMPARE(r.prompts.texts(),
                 (std::vector<std::string>{"SendInterfaceFrame: Value Out Of Range, value = 128, position = 2",
                                           "SendInterfaceFrame: Frame Size Overrun, size = 20"}));
        QVERIFY(r.port.writes().empty());
        QCOMPARE(int(r.link.state().interfaceToggle), 0);
    }

    void portVanishesWhileWaitingForAnswer() {
        LinkRig r;
        r.port.vanishOnWait("Resource error");
        QVERIFY(!r.link.sendInterfaceFrame({}));
        QVERIFY(!r.link.portOpen());
        QCOMPARE(r.prompts.texts(),
                 std::vector<std::string>{"The communications port is no longer available\r\nResource error"});
    }

    // ---------------------------------------------------------- tunnelled

    void tunnelledRead_searchesPastAcknowledgement_thenRepacksReply() {
        LinkRig r;
        r.store.moduleAddress = 2;
        r.link.state().setTunnelling(true);
        r.link.state().linkSequence = 0x80;
        // This answer is empty, so the link has to send a poll, 68 98, to fetch the board's reply.
        // That makes two writes for one request.
        r.port.replyAfterNextWrite(interfaceAnswer({}));                      // acknowledgement
        r.port.replyAfterNextWrite(interfaceAnswer({0, 98, 0x62, 112, 8}));  // the board's reply
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(r.link.state().replyValid);
        QCOMPARE(r.port.writes().size(), std::size_t(2));
        // The request travels as frame data: 0, then 96 plus the module address (96 + 2 = 98),
        // then 96 and the request bytes.
        QCOMPARE(hex(r.port.writes()[0]), hex(interfaceFrame(std::vector<int>{0, 98, 96, 112, 8}, 0)));
        QCOMPARE(hex(r.port.writes()[1]), QString("68 98"));
        const auto& rb = r.link.state().replyBuffer;
        // Repacking drops the leading 0 and 98 and moves the rest up to index 1. Index 0 is no
        // longer the frame's length of 5; it now includes the module address times four.
        QCOMPARE(int(rb[0]), 2 * 4 + 3);
        QCOMPARE(int(rb[1]), 0x62);
        QCOMPARE(int(rb[2]), 112);
        QCOMPARE(int(rb[3]), 8);
        // the tunnelled path neither reads nor changes the sequence, nor the reply text
        QCOMPARE(int(r.link.state().linkSequence), 0x80);
        QVERIFY(r.link.state().textResponse.empty());
        QVERIFY(r.prompts.entries.empty());
    }

    // With extended addressing the third value is 112 in place of 96, and the extended address 7
    // follows it. The responder keeps answering, so the count of two shows that a write stops by
    // itself after one poll.
    void tunnelledWrite_exactlyTwoFrames_requestAndEmpty() {
        LinkRig r;
        r.link.state().setTunnelling(true);
        r.link.state().setExtendedAddressing(true);
        r.store.extendedAddress = 7;
        r.port.setResponder([](std::span<const uint8_t>) { return interfaceAnswer({}); });
        QVERIFY(r.link.sendTarvexMessage(false, {96, 3, 9}));
        QCOMPARE(r.port.writes().size(), std::size_t(2));
        QCOMPARE(hex(r.port.writes()[0]), hex(interfaceFrame(std::vector<int>{0, 96, 112, 7, 96, 3, 9}, 0)));
        QCOMPARE(hex(r.port.writes()[1]), QString("68 98"));
        QVERIFY(r.link.state().replyValid);
    }

    // For module address 2 a reply must start with 0 and 98 and have at least four values. Each
    // row breaks one of these conditions. The row names count the header as the first byte.
    void tunnelled_notTheReply_isSkipped_data() {
        QTest::addColumn<Bytes>("first");
        QTest::newRow("second byte not 0") << interfaceAnswer({1, 98, 0x62, 112, 8});
        QTest::newRow("third byte not our address") << interfaceAnswer({0, 99, 0x62, 112, 8});
        QTest::newRow("too short") << interfaceAnswer({0, 98, 0x60});
    }
    void tunnelled_notTheReply_isSkipped() {
        QFETCH(Bytes, first);
        LinkRig r;
        r.store.moduleAddress = 2;
        r.link.state().setTunnelling(true);
        r.port.replyAfterNextWrite(first);
        r.port.replyAfterNextWrite(interfaceAnswer({0, 98, 0x61, 112}));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QCOMPARE(r.port.writes().size(), std::size_t(2));
        QCOMPARE(int(r.link.state().replyBuffer[1]), 0x61);
        QCOMPARE(int(r.link.state().replyBuffer[2]), 112);
    }

    void tunnelled_interfaceSilent_falseWithMessage() {
        LinkRig r;
        r.link.state().setTunnelling(true);
        QVERIFY(!r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(!r.link.state().replyValid);
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{"No answer from Corvan"});
    }

    // If the interface answers but the board's reply doesn't come, the call still returns true
    // with replyValid set, and the length 0 tells the caller. A silent interface gives false
    // instead.
    void tunnelled_replyNeverComes_windowEnds_lastAnswerLeftForCaller() {
        LinkRig r;
        r.link.state().setTunnelling(true);
        r.port.setReplyDelay(300ms);
        r.port.setResponder([](std::span<const uint8_t>) { return interfaceAnswer({}); });
        const auto t0 = r.clock.now();
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        QVERIFY(r.link.state().replyValid);
        QCOMPARE(int(r.link.state().replyBuffer[0]), 0);  // the interface's last (empty) answer
        // request at 0.3 s, then polls until 2 s after the request's answer
        QVERIFY(r.clock.now() - t0 >= Duration(2300ms));
        // A poll begun just before the 2.3 s mark takes another 0.3 s, so the end can slip to
        // about 2.6 s.
        QVERIFY(r.clock.now() - t0 < Duration(2700ms));
        QVERIFY(r.prompts.entries.empty());
    }

    // 0x72 is 0x62 plus 0x10, which announces an extended address byte. It is refused if
    // addressing is off, even when it equals the stored 5, or if it differs. A refusal still
    // returns true but leaves 0 at index 1.
    void tunnelled_extendedAddressByte_data() {
        QTest::addColumn<bool>("useX");
        QTest::addColumn<int>("ext");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("header");
        QTest::newRow("unexpected") << false << 5 << "Unexpected eXtended Address Byte 5" << 0;
        QTest::newRow("incorrect") << true << 6 << "Incorrect eXtended Address byte \r\nReceived 6 Expected 5" << 0;
        QTest::newRow("matching") << true << 5 << QString() << 0x72;
    }
    void tunnelled_extendedAddressByte() {
        QFETCH(bool, useX);
        QFETCH(int, ext);
        QFETCH(QString, message);
        QFETCH(int, header);
        LinkRig r;
        r.link.state().setTunnelling(true);
        r.link.state().setExtendedAddressing(useX);
        r.store.extendedAddress = 5;
        r.port.replyAfterNextWrite(interfaceAnswer({0, 96, 0x72, ext, 112, 8}));
        QVERIFY(r.link.sendTarvexMessage(true, {112, 8}));
        const auto& rb = r.link.state().replyBuffer;
        QCOMPARE(int(rb[0]), 3);
        QCOMPARE(int(rb[1]), header);
        if (message.isEmpty()) {
            QVERIFY(r.prompts.entries.empty());
            QCOMPARE(int(rb[2]), 112);
            QCOMPARE(int(rb[3]), 8);
        } else {
            QCOMPARE(r.prompts.texts(), std::vector<std::string>{message.toStdString()});
        }
    }

    // 96 + 31 = 127 is the largest seven-bit value, so 31 is the highest address this coding can
    // carry. Index 2 follows the header and the leading 0, and has bit 7 set.
    void tunnelledModuleAddressUpTo31_accepted() {
        LinkRig r;
        r.store.moduleAddress = 31;
        r.link.state().setTunnelling(true);
        r.port.setResponder([](std::span<const uint8_t>) { return interfaceAnswer({}); });
        QVERIFY(r.link.sendTarvexMessage(false, {0, 1}));
        QCOMPARE(int(r.port.writes()[0][2]), 0x80 + 127);
    }

    // ---------------------------------------------------------- the log model

    void trafficLog_capDropsOldestWholeLines_clearEmpties() {
        TrafficLog log(3);
        int appended = 0, cleared = 0;
        ListenerHandle listening = log.addListener([&](TrafficLog::Change c, const std::string&) {
            (c == TrafficLog::Change::Appended ? appended : cleared)++;
        });
        for (int i = 0; i < 5; ++i) log.appendLine("> " + std::to_string(i));
        QCOMPARE(QString::fromStdString(log.text()), QString("> 2\r\n> 3\r\n> 4\r\n"));
        QCOMPARE(log.droppedLines(), std::size_t(2));
        // A reader from the start missed the two dropped lines.
        NewLines fresh = log.linesSince(0);
        QCOMPARE(fresh.lines, (std::vector<std::string>{"> 2", "> 3", "> 4"}));
        QCOMPARE(fresh.missed, std::size_t(2));
        // The cursor counts lines appended since the log was made, not places among the lines
        // kept. So it reads 5 with three lines held, and 5 - 3 = 2 were missed.
        QCOMPARE(fresh.cursor, std::size_t(5));
        log.clear();
        QVERIFY(log.text().empty());
        QCOMPARE(appended, 5);
        QCOMPARE(cleared, 1);
        // After the clear the cursor goes on from where it was.
        log.appendLine("> 5");
        NewLines next = log.linesSince(fresh.cursor);
        QCOMPARE(next.lines, std::vector<std::string>{"> 5"});
        QCOMPARE(next.missed, std::size_t(0));
        QVERIFY(log.linesSince(next.cursor).lines.empty());
        // A removed listener hears nothing more.
        listening.reset();
        log.appendLine("> 6");
        QCOMPARE(appended, 6);
    }

    void receiver_feedByByte_withoutPort() {
        InterfaceFrameReceiver::Buffer buf{};
        // Nines show how far the constructor clears the caller's buffer: index 19 becomes 0, index
        // 20 keeps its old value.
        buf.fill(9);
        InterfaceFrameReceiver rx(buf);
        QCOMPARE(int(buf[19]), 0);  // cleared up to 19
        QCOMPARE(int(buf[20]), 9);
        QCOMPARE(rx.feed(0x2A), InterfaceFrameReceiver::Event::None);
        QCOMPARE(rx.feed(0x81), InterfaceFrameReceiver::Event::None);
        QCOMPARE(rx.feed(0x82), InterfaceFrameReceiver::Event::None);
        QCOMPARE(rx.feed(0xD3), InterfaceFrameReceiver::Event::Complete);
        QVERIFY(rx.finished());
        // 0x28 would start a new frame while the receiver is reading. After Complete it has no
        // effect and the length 2 stays.
        QCOMPARE(rx.feed(0x28), InterfaceFrameReceiver::Event::None);  // after the end: ignored
        QCOMPARE(int(buf[0]), 2);
    }
};

TARVEX_LINK_SUITE(TestInterfaceFrame);
#include "tst_InterfaceFrame.moc"
