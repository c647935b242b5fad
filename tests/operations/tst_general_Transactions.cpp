// The general settings transactions against a scripted board: the requests
// they send, what replies fill in, and every message of a malformed reply.

#include "EraseGuard.h"
#include "GeneralMessages.h"
#include "LinkMessages.h"
#include "GeneralTransactions.h"
#include "WholeBoard.h"
#include "tst_general_Rig.h"
#include "tst_general_Runners.h"

#include <QTest>

using namespace tarvex;
using namespace tarvex::test;

// A test scripts the board, runs a transaction on the rig's session and compares requests,
// messages and stored settings. In ItemBoard, items[n] holds the data bytes after the echoed
// header {112, n}, while raw[n] is a complete reply, header included, and wins when both are set
// for the same item. Payloads start with 112 for a read or 96 for a write, followed by the item
// number.
class TstGeneralTransactions : public QObject {
    Q_OBJECT

private slots:
    void readVersion_fillsVersionText() {
        GeneralRig rig;
        ItemBoard b;
        b.items[0] = {3, 2, 0, 14};
        rig.board = b.function();
        rig.link.state().setBidirectional(false);  // the read ticks it itself
        QCOMPARE(readVersion(rig.session), Outcome::Done);
        QCOMPARE(rig.store.general.firmwareVersion, std::string("3.2.0.14"));
        QCOMPARE(rig.requests, (std::vector<Payload>{{112, 0}}));
        QVERIFY(rig.texts().empty());
    }

    void readVersion_malformed_data() {
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<QString>("message");
        // A full reply has 6 bytes: command, item and four version bytes. This row keeps the
        // header right and drops one data byte, so its message can come from the length alone. The
        // two rows below have the right length and one wrong header byte each.
        QTest::newRow("size 5") << Payload{112, 0, 3, 2, 0} << "GetVersion: No valid response, size <> 6";
        QTest::newRow("wrong item") << Payload{112, 1, 3, 2, 0, 14} << "GetVersion: No valid response";
        QTest::newRow("wrong command") << Payload{113, 0, 3, 2, 0, 14} << "GetVersion: No valid response";
    }
    void readVersion_malformed() {
        QFETCH(Payload, reply);
        QFETCH(QString, message);
        GeneralRig rig;
        // A known version is set first, so that overwriting it on failure would show in the
        // comparison.
        rig.store.general.firmwareVersion = "1.0.0.1";
        ItemBoard b;
        b.raw[0] = reply;
        rig.board = b.function();
        QCOMPARE(readVersion(rig.session), Outcome::Failed);
        // A read that fails changes nothing, not even to "Unknown".
        QCOMPARE(rig.store.general.firmwareVersion, std::string("1.0.0.1"));
        QCOMPARE(rig.texts(), std::vector<std::string>{message.toStdString()});
    }

    // No board script is set here, so the read goes unanswered. In contrast to a malformed reply,
    // the transaction adds no text of its own to the link's message.
    void readVersion_noReplyKeepsTheVersionWithoutOwnMessage() {
        GeneralRig rig;
        rig.store.general.firmwareVersion = "1.0.0.1";
        QCOMPARE(readVersion(rig.session), Outcome::Failed);
        QCOMPARE(rig.store.general.firmwareVersion, std::string("1.0.0.1"));
        // Only the link's own message.
        QCOMPARE(rig.texts(), std::vector<std::string>{"No response received, resetting bidirectional communication"});
    }

    // Runs five reads on one rig. The board script is changed after function() was taken and the
    // new replies are expected to arrive, so the function works on the live ItemBoard, which must
    // outlive the reads.
    void idString_readAndMalformed() {
        GeneralRig rig;
        ItemBoard b;
        b.items[10] = {'T', 'a', 'r', 'v', 'e', 'x', '-', '0', '1', '2', '3', '4', '5'};
        rig.board = b.function();
        QCOMPARE(readIdString(rig.session), Outcome::Done);
        QCOMPARE(rig.store.general.idString, std::string("Tarvex-012345"));

        b.raw[10] = {112, 10};  // n = 2: an empty string is well-formed
        QCOMPARE(readIdString(rig.session), Outcome::Done);
        QCOMPARE(rig.store.general.idString, std::string());

        rig.store.general.idString = "keep";
        // One byte is too short for the two-byte header; the next reply has a good length but
        // echoes item 11 instead of 10. Both must fail and leave "keep" in place, each with one
        // message.
        b.raw[10] = {112};
        QCOMPARE(readIdString(rig.session), Outcome::Failed);
        b.raw[10] = {112, 11, 'x'};
        QCOMPARE(readIdString(rig.session), Outcome::Failed);
        QCOMPARE(rig.store.general.idString, std::string("keep"));
        QCOMPARE(rig.texts(), (std::vector<std::string>{"No valid response", "No valid response"}));
    }

    // The first column is the text before the write, the second the text left in the store
    // afterwards, the third the request. QByteArray carries a byte such as 0xE9 through unchanged,
    // which a QString built from the same literal would not.
    void writeIdString_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<Payload>("sent");
        // The 12 characters kept follow the two header bytes, 'A' as 65 up to 'L' as 76. The
        // stored field is shortened as well, so the store agrees with what the board was sent.
        QTest::newRow("15 characters cut to 12")
            << QByteArray("ABCDEFGHIJKLMNO") << QByteArray("ABCDEFGHIJKL")
            << Payload{96, 10, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << Payload{96, 10};
        // The byte 0xE9 is character 13. The write succeeds, so the cut to 12 has to come before
        // the check for plain ASCII; with the steps swapped this text would be refused.
        QTest::newRow("non-ASCII beyond 12 is cut away")
            << QByteArray("ABCDEFGHIJKL\xE9") << QByteArray("ABCDEFGHIJKL")
            << Payload{96, 10, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
    }
    void writeIdString() {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, after);
        QFETCH(Payload, sent);
        GeneralRig rig;
        rig.store.general.idString = field.toStdString();
        // The slot has the same name as the function under test, so the namespace is needed to
        // reach the function.
        QCOMPARE(tarvex::writeIdString(rig.session), Outcome::Done);
        QCOMPARE(rig.store.general.idString, after.toStdString());
        QCOMPARE(rig.requests, std::vector<Payload>{sent});
    }

    // Within the first 12 characters a byte above 127 stops the write before anything reaches the
    // port. The message counts positions from 1: in "Caf\xE9" the bad byte has index 3 and is
    // reported as position 4.
    void writeIdString_refusesA7BitOverflowAndSendsNothing() {
        GeneralRig rig;
        rig.store.general.idString = "Caf\xE9";
        QCOMPARE(tarvex::writeIdString(rig.session), Outcome::Failed);
        QVERIFY(rig.requests.empty());
        QVERIFY(rig.port.writes().empty());
        QCOMPARE(rig.prompts.entries.size(), std::size_t(1));
        QCOMPARE(rig.prompts.entries[0].text,
                 std::string("The ID String cannot be written: only plain ASCII characters can be sent to the "
                             "Tarvex.\r\nPlease replace the character at position 4"));
        QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::Exclamation);
        QCOMPARE(rig.store.general.idString, std::string("Caf\xE9"));  // nothing lost
    }

    // Covers the byte layout in both directions. An address travels as its low six bits, then the
    // rest: 300 = 4 x 64 + 44 gives {44, 4}, and 2046 = 31 x 64 + 62 gives {62, 31}. The options
    // byte adds the retention, 3, and the invert flag as 4, which makes 7. Items go out in the
    // order 5, 4, 12, and the read asks in the same order.
    void dccSettings_writeAndRead() {
        GeneralRig rig;
        GeneralSettings& g = rig.store.general;
        g.dccAddress = "300";
        g.xdccAddress = "2046";
        g.dccPacketRetention = 3;
        g.dccBasicPacketStateInvert = 1;
        QCOMPARE(writeDccSettings(rig.session), Outcome::Done);
        QCOMPARE(rig.requests, (std::vector<Payload>{{96, 5, 7}, {96, 4, 44, 4}, {96, 12, 62, 31}}));

        // A second rig starts with its own store, so the values checked below must come from the
        // replies and not from the write above.
        GeneralRig reader;
        ItemBoard b;
        // 8 is the flag that allows address 0 and 1 is the retention. The bit worth 4 is clear, so
        // the invert flag must read as 0.
        b.items[5] = {8 + 1};
        b.items[4] = {44, 4};
        b.items[12] = {62, 31};
        reader.board = b.function();
        QCOMPARE(readDccSettings(reader.session), Outcome::Done);
        const GeneralSettings& r = reader.store.general;
        QCOMPARE(r.dccAddress, std::string("300"));
        QCOMPARE(r.xdccAddress, std::string("2046"));
        QCOMPARE(int(r.dccPacketRetention), 1);
        QCOMPARE(int(r.dccBasicPacketStateInvert), 0);
        QCOMPARE(int(r.dccAllowAddress0), 1);
        QCOMPARE(reader.requests, (std::vector<Payload>{{112, 5}, {112, 4}, {112, 12}}));
    }

    // The address fields are text and become numbers only when written. requests[1] and
    // requests[2] are items 4 and 12, because the options in item 5 go out first.
    void dccSettings_writeRoundsTheField() {
        GeneralRig rig;
        rig.store.general.dccAddress = "2.5";   // half to the even neighbour
        rig.store.general.xdccAddress = "x";    // not a number: 0
        QCOMPARE(writeDccSettings(rig.session), Outcome::Done);
        QCOMPARE(rig.requests[1], (Payload{96, 4, 2, 0}));
        QCOMPARE(rig.requests[2], (Payload{96, 12, 0, 0}));
    }

    // The limits are applied to what the board reports. Address 0 becomes "1" while the option for
    // address 0 is off, so that option has to be known before the address is settled. {63, 127} is
    // 127 x 64 + 63 = 8191 and is lowered to 2046.
    void dccSettings_readAppliesTheFieldLimits() {
        GeneralRig rig;
        ItemBoard b;
        b.items[5] = {0};  // allow address 0 off
        b.items[4] = {0, 0};
        b.items[12] = {63, 127};  // 8191: above 2046
        rig.board = b.function();
        QCOMPARE(readDccSettings(rig.session), Outcome::Done);
        QCOMPARE(rig.store.general.dccAddress, std::string("1"));
        QCOMPARE(rig.store.general.xdccAddress, std::string("2046"));
    }

    // Each of the three items gets one reply of the wrong size and one of the right size with a
    // wrong header byte. The wording differs between the items, so each row carries its own exact
    // text.
    void dccSettings_malformedRepliesGoOn_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("options size") << 5 << Payload{112, 5} << "Received Address, cannot read DCC options";
        QTest::newRow("options echo") << 5 << Payload{112, 6, 3} << "Received Address: No valid response";
        QTest::newRow("address size") << 4 << Payload{112, 4, 44} << "Get DCC Address: No valid response, size <> 4";
        QTest::newRow("address echo") << 4 << Payload{113, 4, 44, 4} << "Get DCC Address: No valid response";
        QTest::newRow("extended size") << 12 << Payload{112, 12, 1} << "No valid response";
        QTest::newRow("extended echo") << 12 << Payload{112, 4, 1, 1} << "No valid response";
    }
    // A malformed reply costs only its own item: one message is shown, the other items are still
    // requested and stored, and the outcome stays Done. Compare dccSettings_noReplyStops, where
    // silence ends the read and discards what had arrived.
    void dccSettings_malformedRepliesGoOn() {
        QFETCH(int, item);
        QFETCH(Payload, reply);
        QFETCH(QString, message);
        GeneralRig rig;
        ItemBoard b;
        b.items[5] = {3};
        b.items[4] = {44, 4};
        b.items[12] = {1, 1};
        // Overrides the good reply of one item; the other two keep answering from items.
        b.raw[item] = reply;
        rig.board = b.function();
        QCOMPARE(readDccSettings(rig.session), Outcome::Done);  // valid replies: true even when malformed
        QCOMPARE(rig.requests.size(), std::size_t(3));
        QCOMPARE(rig.texts(), std::vector<std::string>{message.toStdString()});
        const GeneralSettings& g = rig.store.general;
        // The item with the bad reply ends with the first value of its line (2, "1" and "1"), the
        // others with the decoded one. {44, 4} gives 300 and {1, 1} gives 1 x 64 + 1 = 65.
        QCOMPARE(int(g.dccPacketRetention), item == 5 ? 2 : 3);
        QCOMPARE(g.dccAddress, std::string(item == 4 ? "1" : "300"));
        QCOMPARE(g.xdccAddress, std::string(item == 12 ? "1" : "65"));
    }

    void dccSettings_noReplyStops() {
        GeneralRig rig;
        ItemBoard b;
        // Only the options are answered. Their retention of 3 is received before item 4 falls
        // silent, which is what makes the comparison with the earlier settings meaningful: decoded
        // values must not reach the store until the whole read has got its replies.
        b.items[5] = {3};
        rig.board = b.function();
        const GeneralSettings before = rig.store.general;
        QCOMPARE(readDccSettings(rig.session), Outcome::Failed);
        // The unanswered one is asked three times, then the read stops; the
        // options it had read are not kept.
        QCOMPARE(rig.requests, (std::vector<Payload>{{112, 5}, {112, 4}, {112, 4}, {112, 4}}));
        QVERIFY(rig.store.general == before);
    }

    // Fixes the order 8, 3, 2, which is not ascending, and the bytes of each item. Native mode is
    // sent as 64 in the second byte of item 8. The mask goes out four bits at a time, lowest
    // first: 0x8421 becomes 1, 2, 4, 8.
    void addressSettings_writeOrderAndBytes() {
        GeneralRig rig;
        GeneralSettings& g = rig.store.general;
        g.nativeMode = 1;
        g.extGroupMask = 0x8421;
        g.moduleExtendedAddress = 95;
        QCOMPARE(writeAddressSettings(rig.session), Outcome::Done);
        QCOMPARE(rig.requests, (std::vector<Payload>{{96, 8, 0, 64}, {96, 3, 1, 2, 4, 8}, {96, 2, 95}}));
    }

    // Reads both forms of item 8: {0, 64} means native mode, and {1, 9} means flex addressing with
    // address 9. It also checks that change events are suppressed while the replies come in and
    // enabled again afterwards.
    void addressSettings_readNativeAndFlex() {
        GeneralRig rig;
        ItemBoard b;
        b.items[8] = {0, 64};
        b.items[2] = {17};
        b.items[3] = {1, 2, 4, 8};
        rig.board = b.function();
        bool suppressedDuringRead = false;
        // The copy is needed because the new function replaces rig.board; calling rig.board from
        // inside it would call itself without end.
        auto inner = rig.board;
        rig.board = [&](const Payload& p) {
            // Each request overwrites the flag, so after the read it tells the state at the last
            // request.
            suppressedDuringRead = rig.store.suppressChangeEvents;
            return inner(p);
        };
        // A value other than 0 is set beforehand, so the 0 expected below shows that reading
        // native mode clears the address.
        rig.store.general.pellamAddress = 9;
        QCOMPARE(readAddressSettings(rig.session), Outcome::Done);
        QVERIFY(suppressedDuringRead);
        QVERIFY(!rig.store.suppressChangeEvents);
        const GeneralSettings& g = rig.store.general;
        QCOMPARE(int(g.pellamFlexAddressing), 0);
        QCOMPARE(int(g.nativeMode), 1);
        QCOMPARE(int(g.pellamAddress), 0);
        QCOMPARE(int(g.moduleExtendedAddress), 17);
        QCOMPARE(int(g.extGroupMask), 0x8421);

        // The script follows this change without a new rig.board, and the wrapper stays in place
        // for the second read.
        b.items[8] = {1, 9};
        QCOMPARE(readAddressSettings(rig.session), Outcome::Done);
        QCOMPARE(int(g.pellamFlexAddressing), 1);
        QCOMPARE(int(g.nativeMode), 0);
        QCOMPARE(int(g.pellamAddress), 9);
    }

    // The sizes in the messages count the whole reply including its two header bytes, so items
    // with 2, 1 and 4 data bytes expect 4, 3 and 6. For a wrong header the message shows both
    // bytes received and both expected.
    void addressSettings_malformed_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("8 size") << 8 << Payload{112, 8, 0} << "No valid response, size = 3 expected = 4";
        QTest::newRow("8 echo") << 8 << Payload{112, 9, 0, 0} << "No valid response, msg = 112,9 expected = 112,8";
        QTest::newRow("2 size") << 2 << Payload{112, 2, 1, 1} << "No valid response, size = 4 expected = 3";
        QTest::newRow("2 echo") << 2 << Payload{96, 2, 1} << "No valid response, msg = 96,2 expected = 112,2";
        QTest::newRow("3 size") << 3 << Payload{112, 3} << "No valid response, size = 2 expected = 6";
        QTest::newRow("3 echo") << 3 << Payload{112, 0, 1, 1, 1, 1} << "No valid response, msg = 112,0 expected = 112,3";
    }
    // As with the DCC settings, one bad reply is reported and the other items are still taken,
    // with outcome Done. The field of the bad item stays 0. Four groups of 15 make the mask
    // 0xFFFF.
    void addressSettings_malformed() {
        QFETCH(int, item);
        QFETCH(Payload, reply);
        QFETCH(QString, message);
        GeneralRig rig;
        ItemBoard b;
        b.items[8] = {1, 5};
        b.items[2] = {7};
        b.items[3] = {15, 15, 15, 15};
        b.raw[item] = reply;
        rig.board = b.function();
        QCOMPARE(readAddressSettings(rig.session), Outcome::Done);
        QCOMPARE(rig.texts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(int(rig.store.general.pellamAddress), item == 8 ? 0 : 5);
        QCOMPARE(int(rig.store.general.moduleExtendedAddress), item == 2 ? 0 : 7);
        QCOMPARE(int(rig.store.general.extGroupMask), item == 3 ? 0 : 0xFFFF);
    }

    // Each LED has a one-byte mask, green in item 6 and orange in item 7. The write succeeds
    // without a board script, since the rig acknowledges writes by itself, while reads need a
    // scripted reply.
    void ledConfig_writeAndRead() {
        GeneralRig rig;
        rig.store.general.greenLedFunctions = 0x09;
        rig.store.general.orangeLedFunctions = 0x40;
        QCOMPARE(writeLedConfig(rig.session), Outcome::Done);
        QCOMPARE(rig.requests, (std::vector<Payload>{{96, 6, 9}, {96, 7, 64}}));

        ItemBoard b;
        // A mask of 0 is a valid value and must replace the 9 written before, while the malformed
        // reply for orange leaves 0x40 untouched.
        b.items[6] = {0};
        b.raw[7] = {112, 7};  // malformed: orange not taken, message, and on
        rig.board = b.function();
        QCOMPARE(readLedConfig(rig.session), Outcome::Done);
        QCOMPARE(int(rig.store.general.greenLedFunctions), 0);  // the page shows "Idle Flash" grey
        QCOMPARE(int(rig.store.general.orangeLedFunctions), 0x40);
        QCOMPARE(rig.texts(), std::vector<std::string>{"No valid response"});
    }

    // The header and size are right, but the code 4 in the third byte is not a valid one, and this
    // makes the read fail. A wrong size or header is treated more mildly, see
    // hardwareConfig_malformedIsReportedButTrue.
    void hardwareConfig_codeFourInGroupTwo() {
        GeneralRig rig;
        // Differs from the reply in the first two groups, so storing the 1 and 2 decoded before
        // the bad code would be noticed.
        rig.store.general.hardwareConfig = {0, 0, 3, 3};
        ItemBoard b;
        b.items[1] = {1, 2, 4, 0};
        rig.board = b.function();
        QCOMPARE(readHardwareConfig(rig.session), Outcome::Failed);
        QCOMPARE(rig.texts(), std::vector<std::string>{"No valid response byte"});
        // The groups decoded before the bad one are not kept either.
        QCOMPARE(rig.store.general.hardwareConfig, (std::array<uint8_t, 4>{0, 0, 3, 3}));
    }

    void hardwareConfig_malformedIsReportedButTrue_data() {
        QTest::addColumn<Payload>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("size") << Payload{112, 1, 1, 1, 1} << "No valid response size";
        QTest::newRow("type") << Payload{112, 2, 1, 1, 1, 1} << "No valid response type";
    }
    // Here the reply is rejected as a whole before any code is decoded: the message appears, the
    // four groups stay 0 and the outcome is nevertheless Done. Callers cannot tell from the
    // outcome alone that nothing was read.
    void hardwareConfig_malformedIsReportedButTrue() {
        QFETCH(Payload, reply);
        QFETCH(QString, message);
        GeneralRig rig;
        ItemBoard b;
        b.raw[1] = reply;
        rig.board = b.function();
        QCOMPARE(readHardwareConfig(rig.session), Outcome::Done);
        QCOMPARE(rig.texts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(rig.store.general.hardwareConfig, (std::array<uint8_t, 4>{}));
    }

    // The four groups go out one code per byte in array order, without packing.
    void hardwareConfig_write() {
        GeneralRig rig;
        rig.store.general.hardwareConfig = {1, 2, 3, 0};
        QCOMPARE(writeHardwareConfig(rig.session), Outcome::Done);
        QCOMPARE(rig.requests, (std::vector<Payload>{{96, 1, 1, 2, 3, 0}}));
    }

    // The enable flag has a byte of its own, and the four line settings share the second one, 106
    // for this combination. Comparing the complete settings of both rigs shows that the read
    // restores each of the four from that byte.
    void serialSettings_writeAndRead106() {
        GeneralRig rig;
        GeneralSettings& g = rig.store.general;
        g.serialEnable = 1;
        g.serialBaudRate = "19200";
        g.serialDataBits = 8;
        g.serialParity = 2;
        g.serialStopBits = 2;
        QCOMPARE(writeSerialSettings(rig.session), Outcome::Done);
        QCOMPARE(rig.requests, (std::vector<Payload>{{96, 13, 1, 106}}));

        GeneralRig reader;
        ItemBoard b;
        b.items[13] = {1, 106};
        reader.board = b.function();
        QCOMPARE(readSerialSettings(reader.session), Outcome::Done);
        QCOMPARE(reader.store.general, g);

        // A reply one byte short is reported with its size, yet the outcome is still Done.
        b.raw[13] = {112, 13, 1};
        QCOMPARE(readSerialSettings(reader.session), Outcome::Done);
        QCOMPARE(reader.texts(), std::vector<std::string>{"No valid response, size = 3 expected = 4"});
    }

    void erase_answers_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("erases");
        // The two questions have opposite senses: the first asks whether to continue, the second
        // whether to cancel. OK followed by Cancel is therefore the one combination here that
        // erases, and pressing OK twice does not.
        QTest::newRow("OK, then Cancel erases") << int(PromptAnswer::Ok) << int(PromptAnswer::Cancel) << true;
        QTest::newRow("OK, then OK stops") << int(PromptAnswer::Ok) << int(PromptAnswer::Ok) << false;
        QTest::newRow("Cancel at once") << int(PromptAnswer::Cancel) << int(PromptAnswer::Cancel) << false;
    }
    void erase_answers() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, erases);
        GeneralRig rig;
        rig.prompts.answers = {PromptAnswer(first), PromptAnswer(second)};
        eraseConfiguration(rig.session);

        std::vector<std::string> asked;
        for (const auto& e : rig.prompts.entries) {
            QVERIFY(e.question);
            QCOMPARE(e.icon, PromptIcon::Exclamation);
            asked.push_back(e.text);
        }
        std::vector<std::string> expected{genmsg::kEraseFirstQuestion};
        // After Cancel on the first question the second must not be asked, so the expected list
        // then holds one text.
        if (first == int(PromptAnswer::Ok)) expected.push_back(genmsg::kEraseSecondQuestion);
        QCOMPARE(asked, expected);
        QCOMPARE(asked[0], std::string("WARNING !!\r\nThis operation will erase the Tarvex Configuration Memory\r\nContinue?"));

        if (!erases) {
            QVERIFY(rig.port.writes().empty());
            return;
        }
        // The erase request is a write to item 0 with the guard bytes as its data. The total of 10
        // checked below means two header bytes and eight guard bytes.
        Payload guarded{96, 0};
        guarded.insert(guarded.end(), kEraseGuardBytes.begin(), kEraseGuardBytes.end());
        QCOMPARE(rig.requests, std::vector<Payload>{guarded});
        QCOMPARE(guarded.size(), std::size_t(10));
        // Sent without asking for a reply, then "Bidirectional Comm." is back as it was.
        auto frame = parseRequest(rig.port.writes().back());
        QVERIFY(frame && !frame->bidirectional);
        QVERIFY(rig.link.state().bidirectional());
    }

    // The last line turns the meaning of OK round. If the wording changed without the handling of
    // the answers, OK could start the erase the user wanted to stop.
    void erase_secondQuestionText() {
        QCOMPARE(std::string(genmsg::kEraseSecondQuestion),
                 std::string("WARNING !!\r\nThis operation will erase the Tarvex Configuration Memory\r\n"
                             "The green LED on the Tarvex will be ON during this process\r\n"
                             "The erase process may take up to 45 seconds, please be patient\r\n\r\n"
                             "Do you want to cancel this operation?"));
    }

    // A read of the whole board gives up at the first item without an answer, after three
    // attempts. The clean-up must happen all the same: the busy label goes away, the address
    // indexes are recomputed and the pages are marked for refresh in this order.
    void readAll_silentBoardStopsAfterTheVersionAndStillRefreshes() {
        GeneralRig rig;
        BusyLabel label;
        // Shown beforehand so that its absence at the end is the work of readAll.
        label.show();
        rig.session.busyLabel = &label;
        rig.store.pins[0].dccAddressCount = 3;  // the indexes are recomputed even so
        QCOMPARE(readAll(rig.session), Outcome::Failed);
        QCOMPARE(rig.requests, (std::vector<Payload>{{112, 0}, {112, 0}, {112, 0}}));
        QCOMPARE(rig.texts(), (std::vector<std::string>{linkmsg::kNoResponse,
                                                        "Read All stopped at General settings: No response "
                                                        "received. Nothing was changed."}));
        // The index of a pin is the sum of the counts of the pins before it, here the 3 of pin 0.
        QCOMPARE(int(rig.store.dccAddressIndex[1]), 3);
        QVERIFY(!label.visible());
        QCOMPARE(rig.session.refreshes.items(),
                 (std::vector<Refresh>{Refresh::GeneralPage, Refresh::AddressDisplays, Refresh::AspectGrid,
                                       Refresh::AspectDetails, Refresh::PinConfigPage}));
    }

    // Without a port nothing is sent: the link's message alone, nothing changed.
    void readAll_withoutAPort_onlyTheLinksMessage() {
        GeneralRig rig;
        rig.link.setPort(nullptr);
        const ConfigurationStore before = rig.store;
        QCOMPARE(readAll(rig.session), Outcome::Failed);
        QCOMPARE(rig.texts(), std::vector<std::string>{"Select communications port"});
        QVERIFY(rig.store == before);
    }

    // The outcome separates a write that was confirmed from one that was only sent. The last row
    // has the same bad acknowledgement as the second, but with bidirectional communication off
    // nobody waits for it, so it does not count.
    void write_lostAcknowledgementGoesOnButIsNoSuccess_data() {
        QTest::addColumn<bool>("bidirectional");
        QTest::addColumn<bool>("badAcknowledgement");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("every write acknowledged") << true << false << Outcome::Done;
        QTest::newRow("one acknowledgement invalid") << true << true << Outcome::Unacknowledged;
        QTest::newRow("no acknowledgement asked for") << false << true << Outcome::Done;
    }
    void write_lostAcknowledgementGoesOnButIsNoSuccess() {
        QFETCH(bool, bidirectional);
        QFETCH(bool, badAcknowledgement);
        QFETCH(Outcome, outcome);
        GeneralRig rig;
        rig.link.state().setBidirectional(bidirectional);
        // Returning nothing leaves the answer to the rig, which acknowledges the write. The bad
        // reply is given to item 4, the second of the three, so that item 12 going out shows that
        // the write continued. The size check keeps p[1] within the payload.
        rig.board = [&](const Payload& p) -> std::optional<Payload> {
            if (badAcknowledgement && p.size() > 1 && p[0] == 96 && p[1] == 4) return kReplyWithOtherSequenceBit;
            return std::nullopt;
        };
        QCOMPARE(writeDccSettings(rig.session), outcome);  // item 4: the DCC address
        // All three went out, the one without a good acknowledgement three times.
        QCOMPARE(rig.requestsOf(96).size(), std::size_t(bidirectional && badAcknowledgement ? 5 : 3));
    }

    // A cancel has to take effect inside the wait for a reply, not just between exchanges.
    void readAll_cancelDuringTheWaitForASilentBoard_endsCancelledAtOnce() {
        GeneralRig rig;
        const TimePoint pressed = rig.clock.now() + std::chrono::milliseconds(300);
        // The link calls this check while it waits. The cancel is requested from within it once
        // the rig's clock has passed 300 ms, which imitates a user pressing Cancel during the
        // silence.
        rig.link.setCancelCheck([&] {
            if (rig.clock.now() >= pressed) rig.progress.requestCancel();
            return rig.progress.cancelRequested();
        });
        QCOMPARE(readAll(rig.session), Outcome::Cancelled);
        QCOMPARE(rig.requests, (std::vector<Payload>{{112, 0}}));  // nothing after the cancel
        QCOMPARE(rig.texts(), std::vector<std::string>{kOperationCancelled});
        // The wait may outlast the cancel by one poll interval at most. Bidirectional
        // communication must stay on, because a cancelled wait is not a missing response and must
        // not trigger the link's reset.
        QVERIFY(rig.clock.now() <= pressed + Link::kCancelPoll);
        QVERIFY(rig.link.state().bidirectional());
    }

    // The ID string is the first item written, so a refusal there leaves the board as it was
    // instead of partly written.
    void writeAll_stopsAtTheRefusedIdStringAndSendsNothing() {
        GeneralRig rig;
        // The hex escape ends at 'n', which is not a hex digit, so the string is the byte 0xC4
        // followed by "nderung".
        rig.store.general.idString = "\xC4nderung";
        BusyLabel label;
        label.show();
        rig.session.busyLabel = &label;
        QCOMPARE(writeAll(rig.session), Outcome::Failed);
        QVERIFY(rig.port.writes().empty());
        QVERIFY(!label.visible());
    }

    // The second request has already gone out when the cancel is noticed, but just one item counts
    // as written, hence 1 of 103. The second message is needed because the board now holds a
    // mixture of old and new settings.
    void writeAll_cancelStopsBeforeTheNextExchange() {
        GeneralRig rig;
        rig.cancelAfter = 2;  // while the DCC options go out
        QCOMPARE(writeAll(rig.session), Outcome::Cancelled);
        QCOMPARE(rig.requests.size(), std::size_t(2));
        QCOMPARE(rig.texts(), (std::vector<std::string>{kOperationCancelled,
                                                        "The board now holds a partly written configuration (1 of "
                                                        "103 items written, stopped at General settings). Write it "
                                                        "again to make it whole."}));
    }
};

int runGeneralTransactionTests(int argc, char** argv) {
    TstGeneralTransactions t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_general_Transactions.moc"
