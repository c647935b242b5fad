// Wire encodings of one pin's data, each rule as a table.

#include "PinWireEncoding.h"
#include "tst_pins_Runners.h"

#include <QTest>

using namespace tarvex;
using namespace tarvex::wire;

// Qt's meta-type system must know the enum before addColumn and QFETCH can carry it. The macro
// specialises a Qt template, so it stays outside every namespace.
Q_DECLARE_METATYPE(tarvex::wire::AddressByteKind)

namespace {
// Takes ints to suit the table columns. The casts are needed because brace initialisation rejects
// narrowing, and a value above 255 would wrap silently.
AspectStep step(int opcode, int fade, int offset, int par1, int par2, int par3) {
    return AspectStep{uint8_t(opcode), uint8_t(fade), uint8_t(offset), uint8_t(par1), uint8_t(par2), uint8_t(par3)};
}
}  // namespace

// QtTest runs the private slots, and a slot ending in _data fills the rows for the slot it is
// named after, so the two names must change together.
class TstPinWireEncoding : public QObject {
    Q_OBJECT

private slots:
    // Bit 4 means fade only in part of the byte range: 19, 50 and 63 give up 16 and become 3, 34
    // and 47 with fade 1. In 16, 18, 80 and 112 the bit belongs to the opcode and must stay.
    void opcodeByte_decodesFadeOnlyInItsRange_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("fade");
        QTest::newRow("19 is NS G->Y->R with fade") << 19 << 3 << 1;
        QTest::newRow("50 is Multibit 6 AD with fade") << 50 << 34 << 1;
        QTest::newRow("18 is MXpulse, no fade") << 18 << 18 << 0;
        QTest::newRow("16 is Event Input, no fade") << 16 << 16 << 0;
        QTest::newRow("112 is SetAspect 0, no fade") << 112 << 112 << 0;
        QTest::newRow("63 is Multiblink 7 with fade") << 63 << 47 << 1;
        QTest::newRow("3 without fade") << 3 << 3 << 0;
        QTest::newRow("32 (bit 4 clear)") << 32 << 32 << 0;
        QTest::newRow("80 past the fade range") << 80 << 80 << 0;
    }
    void opcodeByte_decodesFadeOnlyInItsRange() {
        QFETCH(int, byte);
        QFETCH(int, opcode);
        QFETCH(int, fade);
        DecodedOpcode d = decodeOpcodeByte(byte);
        QCOMPARE(int(d.opcode), opcode);
        QCOMPARE(int(d.fade), fade);
    }

    // Fade adds 16, as in 34 + 16 = 50. Opcodes 18 and 112 already contain bit 4 and go out
    // unchanged.
    void opcodeByte_encodesFadeAsBit4() {
        QCOMPARE(encodeOpcodeByte(step(3, 1, 0, 0, 0, 0)), 19);
        QCOMPARE(encodeOpcodeByte(step(34, 1, 0, 0, 0, 0)), 50);
        QCOMPARE(encodeOpcodeByte(step(18, 0, 0, 0, 0, 0)), 18);
        QCOMPARE(encodeOpcodeByte(step(112, 0, 0, 0, 0, 0)), 112);
    }

    // Each wire byte carries 7 bits. For opcodes 4 and 5 the first byte holds top bits instead of
    // the offset: 200 is 128 + 72, so bit 0 is set and 72 follows. With 255 and 130, bits 0 and 1
    // give 3, then come 127 and 2.
    void stepParameters_roundTrip_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("par1");
        QTest::addColumn<int>("par2");
        QTest::addColumn<int>("par3");
        QTest::addColumn<QList<int>>("wire");
        QTest::addColumn<int>("offsetBack");
        QTest::newRow("SendSerial 2, Par1 200") << 5 << 0 << 200 << 5 << 0 << QList<int>{1, 72, 5, 0} << 0;
        QTest::newRow("SendSerial 2, both high") << 5 << 0 << 255 << 130 << 0 << QList<int>{3, 127, 2, 0} << 0;
        QTest::newRow("SendSerial 1, offset not sent") << 4 << 9 << 128 << 0 << 0 << QList<int>{1, 0, 0, 0} << 0;
        QTest::newRow("Wait keeps every field") << 102 << 0 << 0 << 63 << 3 << QList<int>{0, 0, 63, 3} << 0;
        QTest::newRow("On with an offset") << 9 << 30 << 12 << 0 << 0 << QList<int>{30, 12, 0, 0} << 30;
        QTest::newRow("Set Servo") << 39 << 31 << 127 << 0 << 0 << QList<int>{31, 127, 0, 0} << 31;
    }
    void stepParameters_roundTrip() {
        QFETCH(int, opcode);
        QFETCH(int, offset);
        QFETCH(int, par1);
        QFETCH(int, par2);
        QFETCH(int, par3);
        QFETCH(QList<int>, wire);
        QFETCH(int, offsetBack);
        const AspectStep s = step(opcode, 0, offset, par1, par2, par3);
        const std::array<int, 4> w = encodeStepParameters(s);
        QCOMPARE(QList<int>(w.begin(), w.end()), wire);
        for (int v : w) QVERIFY(v >= 0 && v <= 127);
        const AspectStep back = decodeStep(encodeOpcodeByte(s), w);
        QCOMPARE(int(back.opcode), opcode);
        QCOMPARE(int(back.offset), offsetBack);
        QCOMPARE(int(back.par1), par1);
        QCOMPARE(int(back.par2), par2);
        QCOMPARE(int(back.par3), par3);
    }

    // The stored value is the aspect number plus one, which leaves 0 for none. Aspect n is sent as
    // 112 + n, so a stored 3 means aspect 2 and byte 114. None takes 127, right after aspect 14.
    void initByte_data() {
        QTest::addColumn<int>("initAspect");
        QTest::addColumn<int>("byte");
        QTest::newRow("none") << 0 << 127;
        QTest::newRow("aspect 0") << 1 << 112;
        QTest::newRow("aspect 2") << 3 << 114;
        QTest::newRow("aspect 13") << 14 << 125;
        QTest::newRow("aspect 14") << 15 << 126;
    }
    void initByte() {
        QFETCH(int, initAspect);
        QFETCH(int, byte);
        QCOMPARE(encodeInitByte(uint8_t(initAspect)), byte);
        QCOMPARE(decodeInitByte(byte), std::optional<uint8_t>(uint8_t(initAspect)));
    }
    // Bits 4 to 6 must all be set: 0x6F is 111, one below the first init byte, and 0x13 has only
    // bit 4 of the three.
    void initByte_otherUpperBitsAreNoInitByte() {
        QCOMPARE(decodeInitByte(0x6F), std::nullopt);
        QCOMPARE(decodeInitByte(0x13), std::nullopt);
    }

    void addressByte_classifiedByValue_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<AddressByteKind>("kind");
        QTest::newRow("0") << 0 << AddressByteKind::Dcc;
        QTest::newRow("15") << 15 << AddressByteKind::Dcc;
        QTest::newRow("16") << 16 << AddressByteKind::Pellam;
        QTest::newRow("31") << 31 << AddressByteKind::Pellam;
        QTest::newRow("32") << 32 << AddressByteKind::Invalid;
        QTest::newRow("40") << 40 << AddressByteKind::Invalid;
        QTest::newRow("63") << 63 << AddressByteKind::Invalid;
        QTest::newRow("64") << 64 << AddressByteKind::DevicePointer;
        QTest::newRow("95") << 95 << AddressByteKind::DevicePointer;
        QTest::newRow("96") << 96 << AddressByteKind::Invalid;
        QTest::newRow("100") << 100 << AddressByteKind::Invalid;
        QTest::newRow("127") << 127 << AddressByteKind::Invalid;
    }
    void addressByte_classifiedByValue() {
        QFETCH(int, byte);
        QFETCH(AddressByteKind, kind);
        QCOMPARE(classifyAddressByte(byte), kind);
    }

    // The Dcc byte packs two counts, 5 plus 8 for the xdccAddressCount of 1, giving 13. The Pellam
    // byte is 16 plus its count, 16 + 7 = 23.
    void addressBytes_writeAndApply() {
        PinRecord r;
        r.dccAddressCount = 5;
        r.xdccAddressCount = 1;
        r.pellamAddressCount = 7;
        QCOMPARE(encodeDccAddressByte(r), 13);
        QCOMPARE(encodePellamAddressByte(r), 23);

        PinRecord back;
        QVERIFY(applyAddressByte(back, 4, 13));
        QVERIFY(applyAddressByte(back, 4, 27));  // bit 3 of a Pellam byte is ignored
        QCOMPARE(int(back.dccAddressCount), 5);
        QCOMPARE(int(back.xdccAddressCount), 1);
        QCOMPARE(int(back.pellamAddressCount), 3);

        // A rejected byte must leave the record as it was, so a copy is compared whole rather than
        // field by field.
        PinRecord untouched = back;
        QVERIFY(!applyAddressByte(back, 4, 40));
        QCOMPARE(back, untouched);
    }

    // The low five bits hold the pointer modulo 32 on top of 64: -3 becomes 29 and the byte 93.
    // Read at pin 5, 5 + 29 = 34 wraps to head 2, and 2 - 5 gives -3 again.
    void devicePointer_data() {
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("pointer");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("head");
        QTest::newRow("pin 5 points back 3") << 5 << -3 << 93 << 2;
        QTest::newRow("pin 30 points on 1") << 30 << 1 << 65 << 31;
        QTest::newRow("a head") << 7 << 0 << 64 << 7;
        // Byte 65 means +1 at pin 30 but -31 here, because 31 + 1 wraps to pin 0. A pointer byte
        // cannot be decoded without its pin.
        QTest::newRow("pin 31 to pin 0") << 31 << -31 << 65 << 0;
        QTest::newRow("pin 0 to pin 31") << 0 << 31 << 95 << 31;
    }
    void devicePointer() {
        QFETCH(int, pin);
        QFETCH(int, pointer);
        QFETCH(int, byte);
        QFETCH(int, head);
        QCOMPARE(encodeDevicePointerByte(pointer), byte);
        QCOMPARE(devicePointerHead(byte, pin), head);
        QCOMPARE(int(decodeDevicePointer(byte, pin)), pointer);
        PinRecord r;
        QVERIFY(applyAddressByte(r, pin, byte));
        QCOMPARE(int(r.devicePointer), pointer);
    }

    // The type selects how many elements follow it: eleven for type 1, five for types 2 and 3,
    // four for types 4 and 5. The active set puts pinConfigActive1 in place of element 1 and
    // changes nothing else. An unknown type is sent as a lone 0, not as its own number.
    void pinConfigBlock_byType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("set");
        QTest::addColumn<QList<int>>("block");
        // elements 1..12 = 11, 12, ... 22 (element 2 = 12), active 1 = 99
        QTest::newRow("servo, permanent")
            << 1 << 1 << QList<int>{1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
        QTest::newRow("servo, active") << 1 << 0 << QList<int>{1, 99, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
        QTest::newRow("PWM") << 2 << 1 << QList<int>{2, 11, 12, 13, 14, 15};
        QTest::newRow("PWM inverted, active") << 3 << 0 << QList<int>{3, 99, 12, 13, 14, 15};
        QTest::newRow("input") << 4 << 1 << QList<int>{4, 11, 12, 13, 14};
        QTest::newRow("input low active") << 5 << 1 << QList<int>{5, 11, 12, 13, 14};
        QTest::newRow("not configured") << 0 << 1 << QList<int>{0};
        QTest::newRow("unknown type") << 9 << 1 << QList<int>{0};
    }
    void pinConfigBlock_byType() {
        QFETCH(int, type);
        QFETCH(int, set);
        QFETCH(QList<int>, block);
        PinRecord r;
        r.pinConfig[0] = uint8_t(type);
        for (int i = 1; i <= 12; ++i) r.pinConfig[std::size_t(i)] = uint8_t(10 + i);
        r.pinConfigActive1 = 99;
        std::vector<int> got = encodePinConfigBlock(r, PinConfigSet(set));
        QCOMPARE(QList<int>(got.begin(), got.end()), block);
    }

    // The reduction rewrites the record itself, so it has to run before the block is encoded. 70
    // is 64 + 6 and leaves 6 for type 1, while type 2 keeps 70.
    void servoFlags_reducedBeforeSend() {
        PinRecord r;
        r.pinConfig[0] = 1;
        r.pinConfig[2] = 70;
        reduceServoFlagsBeforeSend(r);
        QCOMPARE(int(r.pinConfig[2]), 6);
        QCOMPARE(encodePinConfigBlock(r, PinConfigSet::Permanent)[2], 6);

        PinRecord pwm;
        pwm.pinConfig[0] = 2;
        pwm.pinConfig[2] = 70;
        reduceServoFlagsBeforeSend(pwm);
        QCOMPARE(int(pwm.pinConfig[2]), 70);
    }

    // A value of 16 or more with bit 3 clear is converted. Both such rows fit 40 plus the value
    // divided by 16, so 50 gives 43 and 16 gives 41. 24 is 16 + 8, has bit 3 set and stays.
    void readServoFlags_data() {
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("stored");
        QTest::newRow("50: older layout") << 50 << 43;
        QTest::newRow("24: bit 3 set") << 24 << 24;
        QTest::newRow("15: below 16") << 15 << 15;
        QTest::newRow("16") << 16 << 41;
    }
    void readServoFlags() {
        QFETCH(int, read);
        QFETCH(int, stored);
        PinRecord r;
        r.pinConfig[0] = 1;
        const std::vector<int> reply = {1, 64, read};
        applyPinConfigReply(r, PinConfigSet::Permanent, reply);
        QCOMPARE(int(r.pinConfig[2]), stored);
        QCOMPARE(normaliseReadServoFlags(read), stored);
    }

    // A reply with a different type clears the old elements before its own bytes are stored. For
    // type 1 both copies of element 1 start at 64, and 80 then replaces only the copy in the set
    // that was read.
    void configReply_newTypeClearsAndStartsServoAt64_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<QList<int>>("reply");
        QTest::addColumn<QList<int>>("elements");  // 0..12
        QTest::addColumn<int>("active1");
        QTest::newRow("type only, permanent")
            << 1 << QList<int>{1} << QList<int>{1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 64;
        QTest::newRow("position, permanent")
            << 1 << QList<int>{1, 80} << QList<int>{1, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 64;
        QTest::newRow("position, active")
            << 0 << QList<int>{1, 80} << QList<int>{1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 80;
        // Element 5 becomes 31 although the reply stops at element 2, and pinConfigActive1 keeps
        // its 3, unlike with type 1.
        QTest::newRow("new PWM type, short reply")
            << 1 << QList<int>{2, 10, 1} << QList<int>{2, 10, 1, 0, 0, 31, 0, 0, 0, 0, 0, 0, 0} << 3;
        QTest::newRow("same input type keeps the rest")
            << 1 << QList<int>{4, 0, 0, 7, 8} << QList<int>{4, 0, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16} << 3;
    }
    void configReply_newTypeClearsAndStartsServoAt64() {
        QFETCH(int, set);
        QFETCH(QList<int>, reply);
        QFETCH(QList<int>, elements);
        QFETCH(int, active1);
        PinRecord r;  // an input with every element set
        r.pinConfig = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        r.pinConfigActive1 = 3;
        std::vector<int> bytes(reply.begin(), reply.end());
        applyPinConfigReply(r, PinConfigSet(set), bytes);
        QCOMPARE(QList<int>(r.pinConfig.begin(), r.pinConfig.end()), elements);
        QCOMPARE(int(r.pinConfigActive1), active1);
    }

    // The type matches, so nothing is reset and the two-byte reply moves only pinConfigActive1,
    // from 70 to 90.
    void configReply_sameTypeKeepsParametersTheReplyLacks() {
        PinRecord r;
        r.pinConfig = {1, 70, 8, 64, 127, 58, 127, 127, 64, 0, 64, 0, 9};
        r.pinConfigActive1 = 70;
        const std::vector<int> reply = {1, 90};
        applyPinConfigReply(r, PinConfigSet::Active, reply);
        QCOMPARE(int(r.pinConfigActive1), 90);
        QCOMPARE(int(r.pinConfig[1]), 70);  // the permanent set's value stays
        QCOMPARE(int(r.pinConfig[12]), 9);
        QCOMPARE(int(r.pinConfig[5]), 58);
    }

    // Types 0, 1 and 7 give zeros, so callers must expect an empty shape. The extra parentheses
    // keep the comma in the braces from splitting the macro argument.
    void aspectShape() {
        QCOMPARE(aspectShapeOf(3), (AspectShape{4, 9}));
        QCOMPARE(aspectShapeOf(2), (AspectShape{12, 3}));
        QCOMPARE(aspectShapeOf(0), (AspectShape{0, 0}));
        QCOMPARE(aspectShapeOf(1), (AspectShape{0, 0}));
        QCOMPARE(aspectShapeOf(7), (AspectShape{0, 0}));
    }
};

// Returns the value of qExec, which is 0 when all tests pass, for main to add up.
int runPinWireEncodingTests(int argc, char** argv) {
    TstPinWireEncoding t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pins_WireEncoding.moc"
