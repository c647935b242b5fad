// Broadcast messages for Pellam output modules.
#include "LinkRig.h"
#include "LinkTests.h"
#include "PellamBroadcast.h"

using namespace tarvex;
using namespace tarvex::test;

// Drives the Pellam helpers against a LinkRig, whose port records writes, whose store holds the
// module address and whose prompts hold what the user is told. The link tests set the link state
// first, because it shapes the output: a linkSequence of 0x00 or 0x40 means no opening burst, and
// tunnelling wraps messages in interface frames. Then they call a helper and compare bytes or
// prompts. The last test covers how field texts become numbers.
class TestPellam : public QObject {
    Q_OBJECT
private slots:
    void reset15_firstMessageAfterOpening_burstEmptyFrameThenMessage() {
        LinkRig r;
        pellamReset(r.link, 15);
        // The burst, the empty frame and the reset go out as one write. The first byte is address
        // * 4 + 3, so 15 gives 63 = 0x3F. The last makes the low seven bits add up to 128: 3F + 02
        // + 00 + 00 + 3F = 0x80.
        QCOMPARE(hex(r.port.written()),
                 QString("00 00 00 FF FF FF AA AA AA 3F 80 80 80 C1 3F 82 80 80 BF"));
        QCOMPARE(int(r.link.state().linkSequence), 0x40);
        pellamReset(r.link, 15);
        // The link is synchronised now, so the second write has no burst. Its first byte stays 3F
        // although linkSequence is 0x40: a broadcast does not carry the sequence bit.
        QCOMPARE(hex(r.port.writes().at(1)), QString("3F 82 80 80 BF"));
    }

    void clearAll0_thirtyTwoFramesInOrder() {
        LinkRig r;
        r.link.state().linkSequence = 0x00;
        pellamClearAll(r.link, 0);
        const auto& w = r.port.writes();
        QCOMPARE(w.size(), std::size_t(32));
        QCOMPARE(hex(w.front()), QString("03 88 80 80 F5"));
        // Output 31 adds 0x1F to the third byte, and the check byte falls by as much, from F5 to
        // D6.
        QCOMPARE(hex(w.back()), QString("03 88 9F 80 D6"));
        for (int o = 0; o < 32; ++o) QCOMPARE(int(w[std::size_t(o)][2]), 0x80 + o);
    }

    void lampTest_tunnelled_moduleTwo_thirtyTwoInterfaceFrames() {
        LinkRig r;
        r.store.moduleAddress = 2;
        r.link.state().setTunnelling(true);
        r.port.setResponder([](std::span<const uint8_t>) { return interfaceAnswer({}); });
        pellamLampTest(r.link, r.store.moduleAddress);
        const auto& w = r.port.writes();
        QCOMPARE(w.size(), std::size_t(32));
        // 10, o and 30 are the direct frame's 8A, 80 + o and 9E without the high bit; the last
        // argument alternates between 0 and 1.
        for (int o = 0; o < 32; ++o)
            QCOMPARE(hex(w[std::size_t(o)]), hex(interfaceFrame(std::vector<int>{0, 98, 10, o, 30}, o % 2)));
        QVERIFY(r.prompts.entries.empty());
    }

    // With no responder set, each message fails on its own: a missing answer prompts but does not
    // end the run, unlike a lost port.
    void tunnelled_noAnswer_messagePerMessage() {
        LinkRig r;
        r.link.state().setTunnelling(true);
        pellamClearAll(r.link, 0);
        QCOMPARE(r.port.writes().size(), std::size_t(32));
        QCOMPARE(r.prompts.texts(), std::vector<std::string>(32, "No answer from Corvan"));
    }

    void broadcastDoesNotMoveTheSequenceBit() {
        LinkRig r;
        r.link.state().setBidirectional(false);
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));  // synchronises, next bit 0x00
        pellamLampTest(r.link, 0);
        QVERIFY(r.link.sendTarvexMessage(false, {96, 1}));
        QCOMPARE(int(r.port.writes().back()[0]), 0x03);  // 0x00 + address 3, no new burst
        QCOMPARE(r.port.writes().back().size(), std::size_t(5));
    }

    void broadcastButtons_sendToTheirModule_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("first");  // with module address 5 in the store
        QTest::newRow("Clear All") << 0 << "Clear All" << 32 << "17 88 80 80 E1";
        QTest::newRow("Clear All 0") << 1 << "Clear All 0" << 32 << "03 88 80 80 F5";
        QTest::newRow("Lamp Test") << 2 << "Lamp Test" << 32 << "17 8A 80 9E C1";
        QTest::newRow("Lamp Test 0") << 3 << "Lamp Test 0" << 32 << "03 8A 80 9E D5";
        QTest::newRow("Lamp Test 15") << 4 << "Lamp Test 15" << 32 << "3F 8A 80 9E 99";
        QTest::newRow("Reset") << 5 << "Reset" << 1 << "17 82 80 80 E7";
        QTest::newRow("Reset 15") << 6 << "Reset 15" << 1 << "3F 82 80 80 BF";
    }
    void broadcastButtons_sendToTheirModule() {
        QFETCH(int, button);
        QFETCH(QString, caption);
        QFETCH(int, messages);
        QFETCH(QString, first);
        LinkRig r;
        r.store.moduleAddress = 5;
        r.link.state().linkSequence = 0x00;  // synchronised: no burst
        // The rows index this table, so its order matters; the caption check catches a moved
        // entry.
        const PellamBroadcastButton& b = kPellamBroadcastButtons[std::size_t(button)];
        QCOMPARE(QString(b.caption), caption);
        pellamBroadcast(r.link, b);
        const auto& w = r.port.writes();
        QCOMPARE(int(w.size()), messages);
        QCOMPARE(hex(w.front()), first);
        if (messages == 32) QCOMPARE(int(w.back()[2]), 0x80 + 31);
    }

    void portClosed_oneMessagePerButtonPress_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("Clear All") << 0;
        QTest::newRow("Lamp Test") << 1;
        QTest::newRow("Reset") << 2;
        QTest::newRow("PellamSend") << 3;
    }
    // The number picks a case of the switch, not an entry of kPellamBroadcastButtons. Clear All
    // would send 32 messages, yet a closed port must give one prompt, not 32.
    void portClosed_oneMessagePerButtonPress() {
        QFETCH(int, button);
        LinkRig r;
        r.port.close();
        switch (button) {
        case 0: pellamClearAll(r.link, 0); break;
        case 1: pellamLampTest(r.link, 0); break;
        case 2: pellamReset(r.link, 0); break;
        default: pellamSend(r.link, "1", "2", "3"); break;
        }
        QCOMPARE(r.prompts.texts(), std::vector<std::string>{"Select communications port"});
        QVERIFY(r.port.writes().empty());
    }

    void portLostDuringClearAll_stopsAtOnce() {
        LinkRig r;
        r.link.state().setTunnelling(true);
        r.port.replyAfterNextWrite(interfaceAnswer({}));
        r.port.replyAfterNextWrite(interfaceAnswer({}));
        r.port.vanishOnWait();  // answers 1 and 2 are there at once; waiting for 3 finds the port gone
        pellamClearAll(r.link, 0);
        // The third of 32 messages is the last one written, and the loss is reported once.
        QCOMPARE(r.port.writes().size(), std::size_t(3));
        QCOMPARE(r.prompts.texts().size(), std::size_t(1));
        QVERIFY(!r.link.portOpen());
    }

    void pellamSend_usesModuleAddressAndRoundedFields() {
        LinkRig r;
        r.store.moduleAddress = 1;
        r.link.state().linkSequence = 0x40;
        pellamSend(r.link, "8", "2.5", "x");
        // Module 1 gives 1 * 4 + 3 = 7, "2.5" becomes 2 and "x" becomes 0.
        const auto expected = pellamFrame(7, 8, 2, 0);
        QCOMPARE(hex(r.port.written()), hex(Bytes(expected.begin(), expected.end())));
    }

    // One bad field keeps the whole message back; position 2 is the middle field.
    void pellamSend_valueOutOfRange_refused() {
        LinkRig r;
        r.link.state().linkSequence = 0x40;
        pellamSend(r.link, "8", "200", "0");
        QVERIFY(r.port.writes().empty());
        QCOMPARE(r.prompts.texts(),
                 std::vector<std::string>{"SendPellamMessage: Value Out Of Range, value = 200, position = 2"});
    }

    // Ties round to the even neighbour, and only a number at the start of the text counts. A
    // negative value comes back unchanged, so this step does no range check.
    void fieldValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("half to even down") << "2.5" << 2;
        QTest::newRow("half to even up") << "3.5" << 4;
        QTest::newRow("rounds") << "7.6" << 8;
        QTest::newRow("leading blanks, trailing junk") << "  12abc" << 12;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-3" << -3;
    }
    void fieldValue() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(pellamFieldValue(text.toStdString()), value);
    }
};

TARVEX_LINK_SUITE(TestPellam);
#include "tst_Pellam.moc"
