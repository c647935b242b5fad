// The simulated Corvan bus interface: queries, tunnel, Pellam, Transparent Mode.
#include "SimRig.h"
#include "SimTests.h"
#include "SimulatedBusInterface.h"

using namespace tarvex;
using namespace tarvex::sim;
using namespace tarvex::sim::test;

// Feeds framed bytes to a simulated bus interface with a simulated board behind it, and checks the
// frames that come out. The rig wraps plain values in an interface frame and unwraps the single
// answer, so expected values are mostly written without framing bits and compared as hex text.
// Tunnelled requests go on to the board, whose memory and outputs the tests set or inspect
// directly, and a board reply is held until a later poll fetches it. The two metatype declarations
// let the data tables carry these types as columns.
Q_DECLARE_METATYPE(tarvex::sim::test::Bytes)
Q_DECLARE_METATYPE(tarvex::sim::InterfaceKind)

namespace {

// The interface works on the board next to it, so a test can prepare board memory before a
// tunnelled request and look at the effect afterwards.
struct InterfaceRig {
    explicit InterfaceRig(int module = 0, InterfaceConfig config = {}) : board(module), iface(board, config) {}

    // The answer frames to one interface frame.
    std::vector<Bytes> send(const Bytes& data, int toggle = 0) {
        iface.feed(interfaceFrame(data, toggle));
        std::vector<Bytes> out;
        for (auto& o : iface.takeOutput()) out.push_back(o.bytes);
        return out;
    }
    // Sends one frame and expects exactly one well-formed answer. qFail records the failure but
    // does not leave the calling test, so a value must still be returned: 0xFF cannot be mistaken
    // for real data, because parseAnswer masks each value to 7 bits.
    Bytes answer(const Bytes& data, int toggle = 0) {
        const auto out = send(data, toggle);
        if (out.size() != 1) {
            QTest::qFail("expected exactly one answer", __FILE__, __LINE__);
            return {0xFF};
        }
        auto parsed = parseAnswer(out[0]);
        if (!parsed) QTest::qFail("answer is not a good interface frame", __FILE__, __LINE__);
        return parsed.value_or(Bytes{0xFF});
    }

    // Must stay declared before iface: members are built in this order and iface is constructed on
    // the board.
    SimulatedBoard board;
    SimulatedBusInterface iface;
};

}  // namespace

class TestBusInterface : public QObject {
    Q_OBJECT
private slots:
    void queries_answerVersionAndType_data() {
        QTest::addColumn<InterfaceKind>("kind");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("version");
        QTest::addColumn<Bytes>("protocolAnswer");
        QTest::addColumn<Bytes>("typeAnswer");
        // Versions travel as two octal digits per value: 3200 gives 3,2 = 0x1A and 0,0 = 0x00,
        // while 1020 gives 1,0 = 8 and 2,0 = 16. In the type answer the value after the echoed 1,
        // 10 tells the kinds apart.
        QTest::newRow("kv1 3.200") << InterfaceKind::Kv1 << 3200 << 1020 << Bytes{1, 2, 0x1A, 0x00} << Bytes{1, 10, 2, 8, 16};
        QTest::newRow("kv2 3.177") << InterfaceKind::Kv2 << 3177 << 1000 << Bytes{1, 2, 0x19, 0x3F} << Bytes{1, 10, 3, 8, 0};
        QTest::newRow("brenn") << InterfaceKind::Brenn << 3305 << 1030 << Bytes{1, 2, 0x1B, 0x05} << Bytes{1, 10, 10, 8, 3 * 8};
        // The 7 in the type answer is the last value of the rig's configuration; the three other
        // kinds answer with their own number although the same 7 is configured.
        QTest::newRow("other") << InterfaceKind::Unsupported << 3200 << 1000 << Bytes{1, 2, 0x1A, 0x00} << Bytes{1, 10, 7, 8, 0};
    }
    void queries_answerVersionAndType() {
        QFETCH(InterfaceKind, kind);
        QFETCH(int, protocol);
        QFETCH(int, version);
        QFETCH(Bytes, protocolAnswer);
        QFETCH(Bytes, typeAnswer);
        InterfaceRig rig(0, {kind, protocol, version, 7});
        // With no tunnelled reply held, a poll without data still gets an answer, just an empty
        // one.
        QCOMPARE(hex(rig.answer({})), QString());
        QCOMPARE(hex(rig.answer({1, 2})), hex(protocolAnswer));
        QCOMPARE(hex(rig.answer({1, 10})), hex(typeAnswer));
    }

    void answers_carryHeaderCodingAndTheRequestToggle() {
        InterfaceRig rig;
        // A poll with toggle 1 is 0x68 0x98; its empty answer keeps the toggle.
        QCOMPARE(hex(interfaceFrame({}, 1)), QString("68 98"));
        rig.iface.feed(Bytes{0x68, 0x98});
        auto out = rig.iface.takeOutput();
        QCOMPARE(out.size(), std::size_t(1));
        QCOMPARE(hex(out[0].bytes), QString("68 98"));
        QCOMPARE(hex(rig.send({1, 2}, 0).at(0)), QString("2C 81 82 9A 80 B7"));
        // An unknown frame of 8 data bytes (header 0x00) is still read to its end and answered.
        QCOMPARE(hex(rig.answer({9, 9, 9, 9, 9, 9, 9, 9})), QString());
    }

    void badCheck_isNotAnswered() {
        InterfaceRig rig;
        Bytes f = interfaceFrame({1, 2});
        // Flipping one low bit spoils the 7-bit sum but leaves bit 7 set, so the byte still looks
        // like a check byte and only the sum can reject the frame.
        f.back() ^= 0x02;
        rig.iface.feed(f);
        QVERIFY(rig.iface.takeOutput().empty());
        // Bytes with bit 7 set before a header are ignored.
        rig.iface.feed(Bytes{0x81, 0xFF});
        QCOMPARE(hex(rig.answer({1, 2})), hex({1, 2, 0x1A, 0}));
    }

    void tunnelledRead_replyComesWithTheNextPoll() {
        InterfaceRig rig(20);
        rig.board.memory().general[kItemDccAddress] = {44, 4};
        // 96 + 20 addresses module 20, the next 96 is the request header asking for a reply, and
        // 112, 4 is the read. The immediate answer is empty because the board's reply waits in the
        // interface. The reply header 0x64 seen below is 0x60 plus a count of 4 data values.
        QCOMPARE(hex(rig.answer({0, 96 + 20, 96, 112, 4})), QString());
        QCOMPARE(rig.iface.heldReplies(), std::size_t(1));
        QCOMPARE(hex(rig.answer({})), hex({0, 116, 0x64, 112, 4, 44, 4}));
        QCOMPARE(hex(rig.answer({})), QString());
        // With an eXtended address byte: header 112 and the byte after it.
        rig.board.memory().general[kItemExtendedAddress] = {5};
        // 112 is 96 with the extended-address flag 0x10 added. The reply header 0x76 keeps that
        // flag and counts 6 data values, with the address 5 between header and data.
        rig.answer({0, 116, 112, 5, 112, 0});
        QCOMPARE(hex(rig.answer({})), hex({0, 116, 0x76, 5, 112, 0, 3, 2, 0, 14}));
        // Another module does not answer: the polls stay empty.
        rig.answer({0, 96 + 3, 96, 112, 0});
        QCOMPARE(hex(rig.answer({})), QString());
    }

    void tunnelledWrite_isCarriedOut_andAcknowledged() {
        InterfaceRig rig(1);
        // The pin configuration is checked before the poll, which shows that the write happens on
        // arrival and that the poll only collects the acknowledgement.
        rig.answer({0, 97, 96, 98, 4, 3});
        QCOMPARE(int(rig.board.memory().pins[4].aspectConfig), 3);
        QCOMPARE(hex(rig.answer({})), hex({0, 97, 0x62, 98, 4}));
    }

    void tunnelledPellam_drivesTheBoard() {
        InterfaceRig rig(2);
        // A third value of 0, where a tunnelled request has its header, makes the rest act on
        // output 6 directly. Nothing is held for a later poll.
        QCOMPARE(hex(rig.answer({0, 98, 0, 6, 1})), QString());
        QCOMPARE(rig.board.outputs()[6].aspect, 1);
        QCOMPARE(rig.iface.heldReplies(), std::size_t(0));
    }

    void transparentMode_switchesOnlySupportedInterfaces_data() {
        QTest::addColumn<InterfaceKind>("kind");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("switches");
        QTest::newRow("kv1 1020") << InterfaceKind::Kv1 << 1020 << true;
        QTest::newRow("kv1 1017") << InterfaceKind::Kv1 << 1017 << false;
        QTest::newRow("kv2 1000") << InterfaceKind::Kv2 << 1000 << true;
        QTest::newRow("brenn 1030") << InterfaceKind::Brenn << 1030 << true;
        QTest::newRow("brenn 1027") << InterfaceKind::Brenn << 1027 << false;
        QTest::newRow("other") << InterfaceKind::Unsupported << 7777 << false;
    }
    void transparentMode_switchesOnlySupportedInterfaces() {
        QFETCH(InterfaceKind, kind);
        QFETCH(int, version);
        QFETCH(bool, switches);
        InterfaceRig rig(0, {kind, 3200, version, 7});
        // The empty answer comes back whether or not the interface switches, so it alone says
        // nothing about success; only the transparent state and the traffic that follows tell the
        // cases apart.
        QCOMPARE(hex(rig.answer({1, 5, 16})), QString());
        QCOMPARE(rig.iface.transparent(), switches);
        // Afterwards a direct-link request reaches the board unchanged.
        rig.iface.feed(concat({kSyncBurst, {0x03, 0xC0, 0xBD}, requestFrame(0, 0x40, true, {112, 0})}));
        const auto out = rig.iface.takeOutput();
        if (!switches) {
            QVERIFY(out.empty());  // not one good interface frame among those bytes
            return;
        }
        QCOMPARE(out.size(), std::size_t(1));
        QCOMPARE(out[0].kind, FrameKind::Reply);
        QCOMPARE(hex(parseReply(out[0].bytes)->data), hex({112, 0, 3, 2, 0, 14}));
    }

    void octalVersionEncoding_refusesDigitsAboveSeven() {
        uint8_t hi = 0, lo = 0;
        // 3177 splits into 31 and 77, giving 3*8+1 = 0x19 and 7*8+7 = 0x3F. A digit of 8 or 9 does
        // not fit in three bits, so 3180 and 8000 are refused.
        QVERIFY(encodeOctalVersion(3177, hi, lo));
        QCOMPARE(int(hi), 0x19);
        QCOMPARE(int(lo), 0x3F);
        QVERIFY(!encodeOctalVersion(3180, hi, lo));
        QVERIFY(!encodeOctalVersion(8000, hi, lo));
    }
};

// qExec returns the number of failed tests, which main ORs into the exit status of the whole
// executable.
int runBusInterfaceTests(int argc, char** argv) {
    TestBusInterface t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_BusInterface.moc"
