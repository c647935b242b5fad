// The simulated board's direct-link behaviour: replies, memory, live outputs.
#include "DemoBoard.h"
#include "EraseGuard.h"
#include "SimRig.h"
#include "SimTests.h"

using namespace tarvex;
using namespace tarvex::sim;
using namespace tarvex::sim::test;

// Lets a QVariant hold Bytes, which addColumn and QFETCH need. It has to stand outside any
// namespace and ahead of the first use.
Q_DECLARE_METATYPE(tarvex::sim::test::Bytes)

class TestSimulatedBoard : public QObject {
    Q_OBJECT
private slots:
    // The count is the number of data bytes in the reply, echoes included. A known request gets
    // its own bytes back and then the value: version has 2 echoes and 4 bytes, so 6.
    void readCommand_answersExactCountAndEchoes_data() {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<int>("count");
        QTest::addColumn<Bytes>("data");  // the whole reply data, echoes included
        QTest::newRow("version") << Bytes{112, 0} << 6 << Bytes{112, 0, 3, 2, 0, 14};
        QTest::newRow("hardware") << Bytes{112, 1} << 6 << Bytes{112, 1, 3, 3, 3, 3};
        QTest::newRow("module xaddr") << Bytes{112, 2} << 3 << Bytes{112, 2, 0};
        QTest::newRow("group mask") << Bytes{112, 3} << 6 << Bytes{112, 3, 0, 0, 0, 0};
        QTest::newRow("dcc address") << Bytes{112, 4} << 4 << Bytes{112, 4, 1, 0};
        QTest::newRow("dcc options") << Bytes{112, 5} << 3 << Bytes{112, 5, 2};
        QTest::newRow("green led") << Bytes{112, 6} << 3 << Bytes{112, 6, 0};
        QTest::newRow("orange led") << Bytes{112, 7} << 3 << Bytes{112, 7, 0};
        QTest::newRow("pellam") << Bytes{112, 8} << 4 << Bytes{112, 8, 0, 0};
        // The ID string has no fixed length and goes without padding: 2 echoes and 6 characters
        // make 8.
        QTest::newRow("id string") << Bytes{112, 10} << 8 << Bytes{112, 10, 'T', 'a', 'r', 'v', 'e', 'x'};
        QTest::newRow("enable map") << Bytes{112, 11} << 4 << Bytes{112, 11, 15, 15};
        QTest::newRow("xdcc address") << Bytes{112, 12} << 4 << Bytes{112, 12, 1, 0};
        QTest::newRow("serial") << Bytes{112, 13} << 4 << Bytes{112, 13, 0, 0};
        QTest::newRow("no item 9: echo only") << Bytes{112, 9} << 2 << Bytes{112, 9};
        QTest::newRow("pin config") << Bytes{113, 3} << 3 << Bytes{113, 3, 0};
        QTest::newRow("active pin config") << Bytes{81, 3} << 3 << Bytes{81, 3, 0};
        QTest::newRow("aspect config") << Bytes{114, 3} << 3 << Bytes{114, 3, 0};
        // Here the whole request of 4 bytes is echoed before the 5 bytes of the step, so 9. With a
        // step out of range, as in the row for step 10, only the first 2 come back.
        QTest::newRow("step") << Bytes{115, 3, 12, 9} << 9 << Bytes{115, 3, 12, 9, 0, 0, 0, 0, 0};
        QTest::newRow("init and event-on") << Bytes{116, 31} << 7 << Bytes{116, 31, 127, 0x0F, 0x1F, 0x2F, 0x3F};
        QTest::newRow("event-off") << Bytes{117, 0} << 6 << Bytes{117, 0, 0x0F, 0x1F, 0x2F, 0x3F};
        QTest::newRow("address config") << Bytes{118, 7} << 5 << Bytes{118, 7, 1, 17, 64};
        QTest::newRow("pin 32: echo only") << Bytes{114, 32} << 2 << Bytes{114, 32};
        QTest::newRow("step 10: echo only") << Bytes{115, 0, 0, 10} << 2 << Bytes{115, 0};
        // A request without data is the feedback poll; its answer has no echo.
        QTest::newRow("feedback poll") << Bytes{} << 4 << Bytes{0, 0, 0, 0};
    }
    void readCommand_answersExactCountAndEchoes() {
        QFETCH(Bytes, request);
        QFETCH(int, count);
        QFETCH(Bytes, data);
        BoardRig rig(2);
        const ParsedReply r = rig.ask(request);
        QCOMPARE(int(r.first), int(rig.lastFirst));
        // The count is added to 0x60: version, with 6 data bytes, gives 0x66.
        QCOMPARE(int(r.header), 0x60 + count);
        QCOMPARE(r.n(), count);
        QVERIFY(!r.ext);
        QCOMPARE(hex(r.data), hex(data));
        QVERIFY(r.checkOk);
    }

    void workedExamples_byteForByte() {
        // Module 5, item 8 after the reset: sequence bit 0x40, then 0x00.
        SimulatedBoard board(5);
        // The first byte is module x 4 + 3, so 5 gives 0x17, and with the sequence bit 0x57. The
        // bytes after it travel with bit 7 set: 0xE2 is 0x60 + 2, 0xF0 is 112 and 0x88 is item 8.
        // In the reply 0xE4 stands for 4 data bytes.
        board.feed(concat({kSyncBurst, {0x17, 0xC0, 0xA9}}));
        board.feed(Bytes{0x57, 0xE2, 0xF0, 0x88, 0xCF});
        auto replies = board.takeReplies();
        QCOMPARE(replies.size(), std::size_t(1));
        QCOMPARE(hex(replies[0]), QString("57 E4 F0 88 80 80 CD"));
        // The same request with the sequence bit turned over; the board answers with the bit it
        // was sent.
        board.feed(Bytes{0x17, 0xE2, 0xF0, 0x88, 0x8F});
        replies = board.takeReplies();
        QCOMPARE(replies.size(), std::size_t(1));
        QCOMPARE(hex(replies[0]), QString("17 E4 F0 88 80 80 8D"));

        // eXtended address 3 on module 0: the reply carries the byte too.
        SimulatedBoard xboard(0);
        xboard.memory().general[kItemExtendedAddress] = {3};
        // 0xF2 is 0x60 + 0x10 + 2 with bit 7 set: 0x10 announces the extended address, 0x83 for 3,
        // which is not part of the count. The 0xF6 of the reply likewise counts 6 without it.
        xboard.feed(Bytes{0x43, 0xF2, 0x83, 0xF0, 0x80, 0xD8});
        replies = xboard.takeReplies();
        QCOMPARE(replies.size(), std::size_t(1));
        QCOMPARE(hex(replies[0]), QString("43 F6 83 F0 80 83 82 80 8E C1"));
    }

    void otherModuleOrExtendedAddress_isIgnored() {
        BoardRig rig(1);
        rig.board.memory().general[kItemExtendedAddress] = {7};
        // Two ways to miss: the wrong module address, then the right one with extended address 6
        // where the board has 7. Both get silence, not an error reply.
        rig.board.feed(requestFrame(2, 0x40, true, {112, 0}));
        QVERIFY(rig.board.takeReplies().empty());
        QVERIFY(rig.send({112, 0}, true, uint8_t(6)).empty());
        const ParsedReply r = rig.ask({112, 2}, uint8_t(7));
        QCOMPARE(int(r.header), 0x60 | 0x10 | 3);
        QCOMPARE(int(r.ext.value_or(0)), 7);
        QCOMPARE(hex(r.data), hex({112, 2, 7}));
        // Without an eXtended address byte the board answers on its module address alone.
        QCOMPARE(rig.ask({112, 2}).n(), 3);
    }

    // A read command is its write command plus 16: 96 and 112, 99 and 115, 65 and 81. 97 writes
    // the permanent pin configuration and 65 the active one.
    void writeThenRead_returnsWhatWasWritten_data() {
        QTest::addColumn<Bytes>("write");
        QTest::addColumn<Bytes>("read");
        QTest::addColumn<Bytes>("data");  // reply data after the two echo bytes
        QTest::newRow("hardware") << Bytes{96, 1, 0, 1, 2, 3} << Bytes{112, 1} << Bytes{0, 1, 2, 3};
        QTest::newRow("module xaddr") << Bytes{96, 2, 95} << Bytes{112, 2} << Bytes{95};
        QTest::newRow("group mask") << Bytes{96, 3, 1, 2, 4, 8} << Bytes{112, 3} << Bytes{1, 2, 4, 8};
        QTest::newRow("dcc address 300") << Bytes{96, 4, 44, 4} << Bytes{112, 4} << Bytes{44, 4};
        QTest::newRow("dcc options") << Bytes{96, 5, 13} << Bytes{112, 5} << Bytes{13};
        QTest::newRow("green") << Bytes{96, 6, 127} << Bytes{112, 6} << Bytes{127};
        QTest::newRow("orange") << Bytes{96, 7, 3} << Bytes{112, 7} << Bytes{3};
        QTest::newRow("pellam native") << Bytes{96, 8, 0, 64} << Bytes{112, 8} << Bytes{0, 64};
        // 12 characters are the longest string taken. An empty one, two rows on, is allowed too
        // and reads back as the two echoes alone.
        QTest::newRow("id 12 chars") << Bytes{96, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'}
                                     << Bytes{112, 10} << Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'};
        QTest::newRow("id empty") << Bytes{96, 10} << Bytes{112, 10} << Bytes{};
        QTest::newRow("enable map") << Bytes{96, 11, 0, 5} << Bytes{112, 11} << Bytes{0, 5};
        QTest::newRow("xdcc") << Bytes{96, 12, 40, 15} << Bytes{112, 12} << Bytes{40, 15};
        QTest::newRow("serial 106") << Bytes{96, 13, 1, 106} << Bytes{112, 13} << Bytes{1, 106};
        QTest::newRow("aspect config") << Bytes{98, 9, 3} << Bytes{114, 9} << Bytes{3};
        // The expected data starts with 3 and 8, as the step read echoes four bytes and the test
        // strips two.
        QTest::newRow("step sendserial") << Bytes{99, 9, 3, 8, 5, 1, 72, 5, 0} << Bytes{115, 9, 3, 8}
                                         << Bytes{3, 8, 5, 1, 72, 5, 0};
        // Command 100 does two jobs by length: one byte after the pin sets the init byte, four set
        // the Event-On bytes. This row and the next check that the other part keeps its value.
        QTest::newRow("init byte") << Bytes{100, 9, 114} << Bytes{116, 9} << Bytes{114, 0x0F, 0x1F, 0x2F, 0x3F};
        QTest::newRow("event-on") << Bytes{100, 3, 0x02, 0x1F, 0x2B, 0x30} << Bytes{116, 3}
                                  << Bytes{127, 0x02, 0x1F, 0x2B, 0x30};
        QTest::newRow("event-off") << Bytes{101, 3, 0x05, 0x1F, 0x2F, 0x3E} << Bytes{117, 3}
                                   << Bytes{0x05, 0x1F, 0x2F, 0x3E};
        QTest::newRow("address config") << Bytes{102, 5, 9, 19, 93} << Bytes{118, 5} << Bytes{9, 19, 93};
        // A servo block has 12 bytes, type 1 first. Written as permanent it also becomes the
        // active one, which the second row reads with 81.
        const Bytes servo{1, 64, 6, 64, 20, 12, 40, 25, 64, 0, 64, 0};
        QTest::newRow("servo permanent") << concat({{97, 4}, servo}) << Bytes{113, 4} << servo;
        QTest::newRow("servo permanent is active") << concat({{97, 4}, servo}) << Bytes{81, 4} << servo;
        QTest::newRow("pwm active") << Bytes{65, 4, 2, 16, 3, 10, 0, 31} << Bytes{81, 4} << Bytes{2, 16, 3, 10, 0, 31};
        QTest::newRow("input") << Bytes{97, 4, 4, 0, 0, 5, 5} << Bytes{113, 4} << Bytes{4, 0, 0, 5, 5};
        QTest::newRow("not configured") << Bytes{97, 31, 0} << Bytes{113, 31} << Bytes{0};
    }
    void writeThenRead_returnsWhatWasWritten() {
        QFETCH(Bytes, write);
        QFETCH(Bytes, read);
        QFETCH(Bytes, data);
        BoardRig rig(0, demoBoardMemory());
        rig.write(write);
        const ParsedReply r = rig.ask(read);
        QCOMPARE(r.n(), int(2 + data.size()));
        QCOMPARE(hex(Bytes(r.data.begin(), r.data.begin() + 2)), hex({read[0], read[1]}));
        QCOMPARE(hex(Bytes(r.data.begin() + 2, r.data.end())), hex(data));
    }

    void writeWithoutReplyBit_isSilent_withReplyBit_isAcknowledged() {
        BoardRig rig;
        // The write still takes effect without the reply bit; only the answer is left out.
        QVERIFY(rig.send({96, 4, 44, 4}, false).empty());
        QCOMPARE(hex(rig.board.memory().general[kItemDccAddress]), hex({44, 4}));
        const ParsedReply ack = rig.ask({99, 1, 0, 0, 9, 0, 30, 0, 0});
        QCOMPARE(int(ack.first), int(rig.lastFirst));
        QVERIFY(ack.header > 95);
        QCOMPARE(hex(ack.data), hex({99, 1}));
        QCOMPARE(hex(Bytes(rig.board.memory().pins[1].steps[0][0].begin(), rig.board.memory().pins[1].steps[0][0].end())),
                 hex({9, 0, 30, 0, 0}));
    }

    void activeWrite_leavesPermanentSet() {
        BoardRig rig;
        // The permanent write has to come first, as it sets the active configuration too; the
        // other way round it would undo the 20.
        rig.write({97, 6, 2, 10, 3, 10, 0, 31});
        rig.write({65, 6, 2, 20, 3, 10, 0, 31});
        QCOMPARE(hex(rig.ask({113, 6}).data), hex({113, 6, 2, 10, 3, 10, 0, 31}));
        QCOMPARE(hex(rig.ask({81, 6}).data), hex({81, 6, 2, 20, 3, 10, 0, 31}));
    }

    void malformedWrite_isRefused_memoryUnchanged_data() {
        QTest::addColumn<Bytes>("write");
        QTest::newRow("dcc address one byte") << Bytes{96, 4, 44};
        QTest::newRow("id 13 chars") << Bytes{96, 10, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'};
        QTest::newRow("no item 9") << Bytes{96, 9, 1};
        QTest::newRow("servo block too short") << Bytes{97, 2, 1, 64, 0};
        // Type and length have to agree: type 2 takes a block of 6 bytes, and this one has the 12
        // of a servo.
        QTest::newRow("pwm block with servo length") << Bytes{65, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("unknown type") << Bytes{97, 2, 9};
        QTest::newRow("pin 32") << Bytes{98, 32, 2};
        QTest::newRow("aspect 13") << Bytes{99, 0, 13, 0, 9, 0, 0, 0, 0};
        QTest::newRow("command 100 size 4") << Bytes{100, 0, 114, 1};
        QTest::newRow("address config short") << Bytes{102, 0, 1, 17};
        // Writing item 0 erases the board, and counts only when the exact guard bytes follow.
        QTest::newRow("erase without guard") << Bytes{96, 0};
        QTest::newRow("erase wrong guard") << Bytes{96, 0, 'E', 'R', 'A', 'S', 'E', 'A', 'L', 'X'};
    }
    void malformedWrite_isRefused_memoryUnchanged() {
        QFETCH(Bytes, write);
        BoardRig rig(0, demoBoardMemory());
        // A copy of the whole memory, so that a write refused halfway through would show as well.
        const BoardMemory before = rig.board.memory();
        rig.write(write);
        QVERIFY(rig.board.memory() == before);
        QCOMPARE(rig.events.size(), std::size_t(1));
    }

    void erase_withGuardBytes_restoresFactoryDefaults() {
        BoardRig rig(0, demoBoardMemory());
        // A version unlike the default, so that an erase which reset it too would be noticed.
        rig.board.memory().general[kItemVersion] = {4, 0, 1, 2};
        rig.write(concat({{96, 0}, Bytes(kEraseGuardBytes.begin(), kEraseGuardBytes.end())}));
        BoardMemory expected = BoardMemory::factoryDefaults();
        expected.general[kItemVersion] = {4, 0, 1, 2};  // the firmware survives an erase
        QVERIFY(rig.board.memory() == expected);
        // -1 stands for no aspect: with the demo configuration gone, the pin shows none.
        QCOMPARE(rig.board.outputs()[0].aspect, -1);
    }

    void burstResetAndPellamSync_areNoRequests() {
        SimulatedBoard board(2, demoBoardMemory());
        std::vector<FrameKind> kinds;
        board.setObserver([&](Direction, FrameKind k, std::span<const uint8_t>, const std::string&) { kinds.push_back(k); });
        const OutputState pin0 = board.outputs()[0];
        // Burst, then the all-zero Pellam message the broadcasts use instead of a reset frame.
        board.feed(concat({kSyncBurst, {0x0B, 0x80, 0x80, 0x80, 0xF5}}));
        // Both frames start with 0x0B, which is 2 x 4 + 3, this board's own address, so it is the
        // kind of frame and not the address that keeps the board silent. The all-zero message is
        // reported as Reset like the real one.
        board.feed(concat({kSyncBurst, {0x0B, 0xC0, 0xB5}}));
        QVERIFY(board.takeReplies().empty());
        QVERIFY(board.outputs()[0] == pin0);
        QCOMPARE(kinds, (std::vector<FrameKind>{FrameKind::Sync, FrameKind::Reset, FrameKind::Sync, FrameKind::Reset}));
    }

    void lineNoise_badCheck_andStartByteMidFrame() {
        BoardRig rig;
        Bytes bad = requestFrame(0, 0x40, true, {112, 0});
        bad.back() ^= 0x01;
        rig.board.feed(bad);
        QVERIFY(rig.board.takeReplies().empty());
        QCOMPARE(rig.kinds.back(), FrameKind::BadCheck);
        // Stray bytes with bit 7 set, then half a frame cut off by a new start byte.
        rig.board.feed(Bytes{0xFF, 0xAA, 0x43, 0xE2, 0xF0});
        // The first byte of a frame has bit 7 clear. Seeing one, the board gives up the frame
        // begun with 0x43 and starts again, so just this request is answered.
        rig.board.feed(requestFrame(0, 0x40, true, {112, 4}));
        const auto replies = rig.board.takeReplies();
        QCOMPARE(replies.size(), std::size_t(1));
        QCOMPARE(hex(parseReply(replies[0])->data), hex({112, 4, 1, 0}));
    }

    void immediateCommand_updatesOutputs_data() {
        QTest::addColumn<Bytes>("command");
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("dynamic");
        // Demo board: address-map outputs 0, 1 are pin 0, output 2 is pin 3.
        QTest::newRow("aspect by pin") << Bytes{0, 0, 4, 2} << 4 << 2 << 0 << 0 << false;
        QTest::newRow("aspect by map") << Bytes{0, 1, 2, 1} << 3 << 1 << 0 << 0 << false;
        QTest::newRow("pwm") << Bytes{0, 38, 5, 31} << 5 << 1 << 31 << 0 << false;
        // Dynamic commands are the plain ones plus 16: 54 for 38, 55 for 39.
        QTest::newRow("pwm dynamic") << Bytes{0, 54, 5, 7} << 5 << 1 << 7 << 0 << true;
        // A servo position is the byte less 64: 74 gives 10 and 0 gives -64.
        QTest::newRow("servo") << Bytes{0, 39, 4, 74} << 4 << 0 << 0 << 10 << false;
        QTest::newRow("servo dynamic") << Bytes{0, 55, 4, 0} << 4 << 0 << 0 << -64 << true;
    }
    void immediateCommand_updatesOutputs() {
        QFETCH(Bytes, command);
        QFETCH(int, pin);
        QFETCH(int, aspect);
        QFETCH(int, level);
        QFETCH(int, position);
        QFETCH(bool, dynamic);
        BoardRig rig(0, demoBoardMemory());
        rig.write(command);
        const OutputState& o = rig.board.outputs()[pin];
        QCOMPARE(o.aspect, aspect);
        QCOMPARE(o.level, level);
        QCOMPARE(o.position, position);
        QCOMPARE(o.dynamic, dynamic);
        QCOMPARE(rig.events.size(), std::size_t(1));
        QVERIFY(rig.events[0].find("pin " + std::to_string(pin)) != std::string::npos);
    }

    void pellamMessages_driveOutputs() {
        BoardRig rig(2, demoBoardMemory());
        // Builds one message: the first byte from the module, then c, o and p with bit 7 set, and
        // the check byte last. No answer is due to such a message, so each call also checks for
        // silence.
        auto pellam = [&](int module, int c, int o, int p) {
            Bytes f{uint8_t(module * 4 + 3), uint8_t(0x80 | c), uint8_t(0x80 | o), uint8_t(0x80 | p)};
            appendCheckByte(f);
            rig.board.feed(f);
            QVERIFY(rig.board.takeReplies().empty());
        };
        // With c = 0 the output is a pin; with c = 1, further down, it goes through the address
        // map.
        pellam(2, 0, 6, 1);
        QCOMPARE(rig.board.outputs()[6].aspect, 1);
        pellam(3, 0, 6, 0);  // another module's message
        QCOMPARE(rig.board.outputs()[6].aspect, 1);
        pellam(2, 1, 2, 0);  // address-map output 2 = pin 3
        QCOMPARE(rig.board.outputs()[3].aspect, 0);
        pellam(2, 10, 6, 30);
        QVERIFY(rig.board.outputs()[6].lampTest);
        pellam(2, 8, 6, 0);
        QCOMPARE(rig.board.outputs()[6].aspect, -1);
        QVERIFY(!rig.board.outputs()[6].lampTest);
        // Pin 0 goes to aspect 2 first, so its return to 0 shows that the reset did something.
        pellam(2, 0, 0, 2);
        pellam(2, 2, 0, 0);  // reset: initial aspects again
        QCOMPARE(rig.board.outputs()[0].aspect, 0);
        QCOMPARE(rig.board.outputs()[5].aspect, 1);
        // Flex addressing from Pellam address 9: x = 4 x 9 + 1 = 37 is module 1, output 5.
        rig.board.memory().general[kItemPellam] = {1, 9};
        // 37 is 32 x 1 + 5, so the message names module 1 while the board sits at 2: with flex
        // addressing the Pellam address decides. Index 1 is 37 - 36.
        pellam(1, 1, 5, 2);
        QCOMPARE(rig.board.outputs()[0].aspect, 2);  // address index 1 belongs to pin 0
    }

    void feedbackPoll_reportsInjectedInputEvents() {
        BoardRig rig(0, demoBoardMemory());
        rig.board.injectInputEvent(0, true);
        QCOMPARE(rig.board.outputs()[0].aspect, 1);  // the signal's Event-On action of input 0
        rig.board.injectInputEvent(1, true);
        QCOMPARE(rig.board.outputs()[4].aspect, 1);
        rig.board.injectInputEvent(1, false);
        QCOMPARE(rig.board.outputs()[4].aspect, 0);
        // Events wait in a queue, and each poll takes the oldest. The bytes are 1 for an event,
        // the input, on or off, and a number that goes up by one: 1, 2, 3.
        QCOMPARE(hex(rig.ask({}).data), hex({1, 0, 1, 1}));
        QCOMPARE(hex(rig.ask({}).data), hex({1, 1, 1, 2}));
        QCOMPARE(hex(rig.ask({}).data), hex({1, 1, 0, 3}));
        QCOMPARE(hex(rig.ask({}).data), hex({0, 1, 0, 0}));  // idle: input levels as a mask
        rig.board.injectFeedback({1, 0, 64, 3});
        QCOMPARE(hex(rig.ask({}).data), hex({1, 0, 64, 3}));
    }

    void feedbackPoll_answersInjectedDataOfAnyCount_data() {
        QTest::addColumn<Bytes>("injected");
        QTest::addColumn<Bytes>("answered");
        QTest::newRow("three bytes") << Bytes{1, 2, 3} << Bytes{1, 2, 3};
        QTest::newRow("five bytes") << Bytes{1, 2, 3, 4, 5} << Bytes{1, 2, 3, 4, 5};
        // Injected empty data gives a reply without data, unlike the four bytes of an idle poll.
        QTest::newRow("none") << Bytes{} << Bytes{};
        // Data has 7 bits on the line, as bit 7 tells a start byte from the rest: 0x81 arrives as
        // 0x01.
        QTest::newRow("bit 7 cannot travel") << Bytes{0x81, 0xFF} << Bytes{0x01, 0x7F};
        // The count has the low four bits of the header, below the 0x10 of the extended address,
        // so 15 is the most.
        QTest::newRow("sixteen cut to fifteen") << Bytes(16, 9) << Bytes(15, 9);
    }
    void feedbackPoll_answersInjectedDataOfAnyCount() {
        QFETCH(Bytes, injected);
        QFETCH(Bytes, answered);
        BoardRig rig(0);
        rig.board.injectFeedback(injected);
        const ParsedReply r = rig.ask({});
        QCOMPARE(r.n(), int(answered.size()));
        QCOMPARE(hex(r.data), hex(answered));
        QVERIFY(r.checkOk);
    }

    void unknownCommands_areAnsweredWithTheEchoAlone() {
        BoardRig rig(0);
        // The commands named here get the two echo bytes and no value, like a request for an item
        // the board does not have.
        rig.board.setUnknownCommands({116, 117});
        QCOMPARE(hex(rig.ask({116, 3}).data), hex({116, 3}));
        QCOMPARE(hex(rig.ask({117, 3}).data), hex({117, 3}));
        QCOMPARE(hex(rig.ask({112, 11}).data), hex({112, 11, 15, 15}));  // the others as before
    }
};

int runSimulatedBoardTests(int argc, char** argv) {
    TestSimulatedBoard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_SimulatedBoard.moc"
