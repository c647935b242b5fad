// Item encodings of the general settings, in both directions, and the limits
// the decoder address fields apply to a value read from the board.

#include "GeneralFieldLimits.h"
#include "GeneralItemEncoding.h"
#include "tst_general_Runners.h"

#include <QTest>

using namespace tarvex;

// The rows set each value beside the literal numbers expected on the wire, and both directions are
// checked against those literals. A plain round trip would still pass if encoder and decoder
// shared a mistake. The later functions cover text: which ID strings can be sent, and what an
// address field holds after limiting.
class TstGeneralEncoding : public QObject {
    Q_OBJECT

private slots:
    // The address is split into its low six bits and the rest: 300 gives 44 and 4 because 4 * 64 +
    // 44 = 300. Rows 63 and 64 lie on either side of the carry into the high part.
    void decoderAddress_data() {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("300") << 300 << 44 << 4;
        QTest::newRow("0") << 0 << 0 << 0;
        QTest::newRow("63") << 63 << 63 << 0;
        QTest::newRow("64") << 64 << 0 << 1;
        QTest::newRow("510") << 510 << 62 << 7;
        QTest::newRow("2046") << 2046 << 62 << 31;
    }
    void decoderAddress() {
        QFETCH(int, address);
        QFETCH(int, low);
        QFETCH(int, high);
        QCOMPARE(encodeDecoderAddress(address), (std::array<int, 2>{low, high}));
        QCOMPARE(decodeDecoderAddress(low, high), address);
    }

    // The byte is a sum of fields: a baud code in the low three bits, 8 for eight data bits, the
    // parity times 16, and 64 for two stop bits. 19200 8E2 is 2 + 8 + 32 + 64 = 106, while 9600
    // 7N1 has every field at zero.
    void serialConfiguration_data() {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("byte");
        QTest::newRow("19200 8E2") << "19200" << 8 << 2 << 2 << 106;
        QTest::newRow("defaults 9600 7N1") << "9600" << 7 << 0 << 1 << 0;
        QTest::newRow("115200 8O1") << "115200" << 8 << 3 << 1 << 7 + 8 + 48;
        QTest::newRow("38400 7N2") << "38400" << 7 << 0 << 2 << 4 + 64;
    }
    void serialConfiguration() {
        QFETCH(QString, baud);
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QFETCH(int, byte);
        GeneralSettings g;
        g.serialBaudRate = baud.toStdString();
        g.serialDataBits = uint8_t(dataBits);
        g.serialParity = uint8_t(parity);
        g.serialStopBits = uint8_t(stopBits);
        QCOMPARE(encodeSerialConfiguration(g), byte);

        GeneralSettings back;
        back.serialParity = 3;  // something else first, so that each field must be set
        back.serialBaudRate = "57600";
        decodeSerialConfiguration(byte, back);
        QCOMPARE(QString::fromStdString(back.serialBaudRate), baud);
        QCOMPARE(int(back.serialDataBits), dataBits);
        QCOMPARE(int(back.serialParity), parity);
        QCOMPARE(int(back.serialStopBits), stopBits);
    }

    // The byte is 18: parity code 1 times 16, plus baud code 2. The parity stays as it was, but
    // the baud rate is still taken, so one unusable field does not discard the rest.
    void serialConfiguration_parityOneKeepsParity() {
        GeneralSettings g;
        g.serialParity = 2;
        decodeSerialConfiguration(16 + 2, g);  // parity code 1 has no option
        QCOMPARE(int(g.serialParity), 2);
        QCOMPARE(g.serialBaudRate, std::string("19200"));
    }

    // The first value tells how to read the second. With flex on it is 1 and the second is the
    // whole address; with flex off it is 0 and the second carries native mode as 64. Address 127
    // also has bit 6 set, so the decoder must look at the first value before it takes that bit as
    // native mode.
    void pellamAddressing_data() {
        QTest::addColumn<int>("flex");
        QTest::addColumn<int>("native");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("d0");
        QTest::addColumn<int>("d1");
        QTest::newRow("native mode") << 0 << 1 << 0 << 0 << 64;
        QTest::newRow("neither") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("flex address 9") << 1 << 0 << 9 << 1 << 9;
        QTest::newRow("flex address 127") << 1 << 0 << 127 << 1 << 127;
    }
    void pellamAddressing() {
        QFETCH(int, flex);
        QFETCH(int, native);
        QFETCH(int, address);
        QFETCH(int, d0);
        QFETCH(int, d1);
        GeneralSettings g;
        g.pellamFlexAddressing = uint8_t(flex);
        g.nativeMode = uint8_t(native);
        g.pellamAddress = uint8_t(address);
        QCOMPARE(encodePellamAddressing(g), (std::array<int, 2>{d0, d1}));

        GeneralSettings back;
        // Both fields start with values the decoder has to replace: 55 is in no row, and 1 -
        // native is the opposite of the expected mode.
        back.pellamAddress = 55;
        back.nativeMode = uint8_t(1 - native);
        decodePellamAddressing(d0, d1, back);
        QCOMPARE(int(back.pellamFlexAddressing), flex);
        QCOMPARE(int(back.nativeMode), native);
        QCOMPARE(int(back.pellamAddress), address);
    }

    void pellamAddressing_readFlagAndBit6() {
        GeneralSettings g;
        decodePellamAddressing(5, 64, g);  // any non-zero flag is flex on; 64 is then an address
        QCOMPARE(int(g.pellamFlexAddressing), 1);
        QCOMPARE(int(g.nativeMode), 0);
        QCOMPARE(int(g.pellamAddress), 64);
        // g still holds address 64 and native mode 0 from the first call, so both must be
        // overwritten. The low bits of 67 must not turn into address 3.
        decodePellamAddressing(0, 64 + 3, g);  // only bit 6 counts without flex
        QCOMPARE(int(g.nativeMode), 1);
        QCOMPARE(int(g.pellamAddress), 0);
    }

    // Retention takes bits 0 and 1, the inverted state adds 4 and allowing address 0 adds 8. The
    // third row is therefore 2 + 8 = 10, and the last 3 + 4 + 8 = 15.
    void dccOptions_data() {
        QTest::addColumn<int>("retention");
        QTest::addColumn<int>("invert");
        QTest::addColumn<int>("allow0");
        QTest::addColumn<int>("byte");
        QTest::newRow("62.5ms") << 0 << 0 << 0 << 0;
        QTest::newRow("125ms invert") << 1 << 1 << 0 << 5;
        QTest::newRow("250ms allow 0") << 2 << 0 << 1 << 10;
        QTest::newRow("500ms all") << 3 << 1 << 1 << 15;
    }
    void dccOptions() {
        QFETCH(int, retention);
        QFETCH(int, invert);
        QFETCH(int, allow0);
        QFETCH(int, byte);
        GeneralSettings g;
        g.dccPacketRetention = uint8_t(retention);
        g.dccBasicPacketStateInvert = uint8_t(invert);
        g.dccAllowAddress0 = uint8_t(allow0);
        QCOMPARE(encodeDccOptions(g), byte);
        GeneralSettings back;
        decodeDccOptions(byte, back);
        QCOMPARE(int(back.dccPacketRetention), retention);
        QCOMPARE(int(back.dccBasicPacketStateInvert), invert);
        QCOMPARE(int(back.dccAllowAddress0), allow0);
    }

    // Put into the byte as it stands, 7 would also set the bit worth 4, which means inverted
    // state.
    void dccOptions_unknownRetentionIs250ms() {
        GeneralSettings g;
        g.dccPacketRetention = 7;  // no option selected: the write takes "250ms"
        QCOMPARE(encodeDccOptions(g), 2);
    }

    // The 16 group bits travel as four values of four bits, lowest first: 0x5A3C becomes C, 3, A,
    // 5. Bit 15 is the top bit of the last value and so gives 8.
    void groupMask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("b0");
        QTest::addColumn<int>("b1");
        QTest::addColumn<int>("b2");
        QTest::addColumn<int>("b3");
        QTest::newRow("none") << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("bit 0") << 0x0001 << 1 << 0 << 0 << 0;
        QTest::newRow("bit 15") << 0x8000 << 0 << 0 << 0 << 8;
        QTest::newRow("mixed") << 0x5A3C << 0xC << 0x3 << 0xA << 0x5;
        QTest::newRow("all") << 0xFFFF << 15 << 15 << 15 << 15;
    }
    void groupMask() {
        QFETCH(int, mask);
        QFETCH(int, b0);
        QFETCH(int, b1);
        QFETCH(int, b2);
        QFETCH(int, b3);
        const std::array<int, 4> bytes{b0, b1, b2, b3};
        QCOMPARE(encodeGroupMask(uint16_t(mask)), bytes);
        QCOMPARE(int(decodeGroupMask(bytes)), mask);
    }

    // LED masks pass unchanged over seven bits; 0x41 sets the lowest and the highest of them.
    // Driver code 3 is still valid and 4 is the first one rejected.
    void ledAndDriverCodes() {
        QCOMPARE(encodeLedFunctions(0x7F), 0x7F);
        QCOMPARE(encodeLedFunctions(0x05), 0x05);
        QCOMPARE(int(decodeLedFunctions(0x41)), 0x41);
        QCOMPARE(int(decodeLedFunctions(0)), 0);
        QCOMPARE(encodeDriverCode(1), 1);  // sink
        QCOMPARE(encodeDriverCode(2), 2);  // source
        QCOMPARE(encodeDriverCode(3), 3);
        QVERIFY(driverCodeValid(3));
        QVERIFY(!driverCodeValid(4));
    }

    void versionText_isFourDecimals() {
        QCOMPARE(versionText(3, 2, 0, 14), std::string("3.2.0.14"));
    }

    // The position counts bytes from 0 and gives the first one with bit 7 set, so \xE9 after three
    // letters gives 3. A tab is below 0x80 and is accepted.
    void idString_sendability_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("badPosition");  // -1: all can be sent
        QTest::newRow("plain") << QByteArray("Signal box 3") << -1;
        QTest::newRow("empty") << QByteArray("") << -1;
        QTest::newRow("control characters travel") << QByteArray("a\tb") << -1;
        QTest::newRow("e acute in cp1252") << QByteArray("Caf\xE9") << 3;
        QTest::newRow("first of two") << QByteArray("\x80z\xFF") << 0;
    }
    void idString_sendability() {
        QFETCH(QByteArray, text);
        QFETCH(int, badPosition);
        auto bad = firstUnsendableCharacter(text.toStdString());
        QCOMPARE(bad ? int(*bad) : -1, badPosition);
    }

    // 96 and 10 are the write command and the item number, followed by the character codes. An
    // empty string still gives those two, so clearing the ID is an ordinary write.
    void idString_payload() {
        QCOMPARE(idStringPayload(""), (std::vector<int>{96, 10}));
        QCOMPARE(idStringPayload("AB"), (std::vector<int>{96, 10, 65, 66}));
    }

    // Zero becomes 1 unless address 0 is allowed. The upper limit is 510 for the basic field and
    // 2046 for the extended one, so 600 is cut in the first and kept in the second.
    void addressLimits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("allow0");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("after");
        QTest::newRow("in range") << "300" << 0 << false << "300";
        QTest::newRow("0 without allow") << "0" << 0 << false << "1";
        QTest::newRow("0 with allow") << "0" << 1 << false << "0";
        QTest::newRow("600 basic") << "600" << 0 << false << "510";
        QTest::newRow("600 extended") << "600" << 0 << true << "600";
        QTest::newRow("3000 extended") << "3000" << 0 << true << "2046";
    }
    void addressLimits() {
        QFETCH(QString, field);
        QFETCH(int, allow0);
        QFETCH(bool, extended);
        QFETCH(QString, after);
        GeneralSettings g;
        // Set before the limit function runs, because the lower limit depends on this option.
        g.dccAllowAddress0 = uint8_t(allow0);
        if (extended) {
            g.xdccAddress = field.toStdString();
            limitXdccAddress(g);
            QCOMPARE(QString::fromStdString(g.xdccAddress), after);
        } else {
            g.dccAddress = field.toStdString();
            limitDccAddress(g);
            QCOMPARE(QString::fromStdString(g.dccAddress), after);
        }
    }
};

int runGeneralEncodingTests(int argc, char** argv) {
    TstGeneralEncoding t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_general_Encoding.moc"
