/*
 * Checks how addresses are shared out among the pins and how they are shown to the user. The first
 * tests run the passes that turn per-pin counts into start indexes and totals in the store. The
 * table tests then feed typed addresses, numbering bases and counts to the display functions and
 * compare text, colour and first number. The last test joins the two halves, writing the first
 * numbers back into the store so that the per-pin texts can be read from it.
 */
#include "AddressAllocation.h"
#include "ConfigurationStore.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

// Needed for the colour to be a column of the data tables.
Q_DECLARE_METATYPE(tarvex::LabelColour)

class TestAddressAllocation : public QObject {
    Q_OBJECT
private slots:
    void pass_givesEachPinTheSumOfTheLowerCounts() {
        ConfigurationStore s;
        // Clears every entry, the spare one too, so that only the four counts set below add up.
        for (auto& p : s.pins) p.dccAddressCount = 0;
        s.pins[0].dccAddressCount = 1;
        s.pins[1].dccAddressCount = 0;
        s.pins[2].dccAddressCount = 3;
        s.pins[3].dccAddressCount = 1;
        QCOMPARE(int(recomputeDccIndexes(s)), 5);
        // A pin's index leaves out its own count: pin 2 starts at 1 + 0 = 1, and its three
        // addresses move pin 3 to 4. A pin without addresses still gets an index, the one the next
        // pin will share.
        const int expected[] = {0, 1, 1, 4, 5, 5};
        for (int p = 0; p < 6; ++p) QCOMPARE(int(s.dccAddressIndex[p]), expected[p]);
        QCOMPARE(int(s.dccAddressIndex[32]), 5);
        QCOMPARE(int(s.dccAddressTotal), 5);
        // The other kinds are untouched by the DCC pass.
        QCOMPARE(int(s.xdccAddressTotal), 0);
    }

    void spareEntry32_countsIntoTheTotal() {
        ConfigurationStore s;
        initialiseStore(s);
        s.pins[32].pellamAddressCount = 2;
        s.pins[4].xdccAddressCount = 0;
        const AddressTotals t = recomputeAddressIndexes(s);
        // The initialised store gives 32 addresses of a kind. Pellam gains the spare entry's two
        // and comes to 34; XDCC loses pin 4's one and comes to 31.
        QCOMPARE(int(t.dccAddressTotal), 32);
        QCOMPARE(int(t.xdccAddressTotal), 31);
        QCOMPARE(int(t.pellamAddressTotal), 34);
        // The spare entry starts after the 32 addresses of the pins below it, and its own two show
        // only in the total.
        QCOMPARE(int(s.pellamAddressIndex[32]), 32);
        QCOMPARE(int(s.xdccAddressIndex[5]), 4);
        QCOMPARE(int(s.pellamAddressTotal), 34);
    }

    void dccOutputRange_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allow0");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LabelColour>("colour");
        QTest::addColumn<int>("firstOutput");
        using C = LabelColour;
        // An address covers four outputs. Without address 0 the first output is (a - 1) * 4 + 1
        // and the last is first + total - 1, here 1 and 32.
        QTest::newRow("address 1") << "1" << false << 1 << 32 << "Output 1 .. 32" << C::Normal << 1;
        QTest::newRow("address 0 allowed, base 1") << "0" << true << 1 << 32 << "Output 1 .. 32" << C::Normal << 1;
        QTest::newRow("address 0 allowed, base 0") << "0" << true << 0 << 32 << "Output 0 .. 31" << C::Normal << 0;
        // With address 0 allowed the first output is a * 4 + base, so address 1 gives 4 + 1 = 5
        // where the first row gives 1.
        QTest::newRow("address 1 allowed, base 1") << "1" << true << 1 << 32 << "Output 5 .. 36" << C::Normal << 5;
        QTest::newRow("510 overflows") << "510" << false << 1 << 32 << "Output 2037 .. OVFLOW" << C::Red << 2037;
        // The last output allowed is 2040: 502 * 4 + 1 = 2009, and 32 outputs end exactly there.
        // One more, in the next row, would end at 2041 and turns the label red.
        QTest::newRow("503 just fits") << "503" << false << 1 << 32 << "Output 2009 .. 2040" << C::Normal << 2009;
        QTest::newRow("503 plus one output") << "503" << false << 1 << 33 << "Output 2009 .. OVFLOW" << C::Red << 2009;
        // With nothing in use the colour is reported as unchanged, yet the first output is still
        // worked out.
        QTest::newRow("no addresses") << "1" << false << 1 << 0 << "No addr in use" << C::Unchanged << 1;
        // Text without a number counts as 0, and (0 - 1) * 4 + 1 = -3 is shown as it is, without a
        // warning colour.
        QTest::newRow("non-numeric reads 0") << "abc" << false << 1 << 4 << "Output -3 .. 0" << C::Normal << -3;
        QTest::newRow("leading number") << " 12xyz" << false << 1 << 4 << "Output 45 .. 48" << C::Normal << 45;
        // (a - 1) * 4 + 1 with a fraction: halves go to the even neighbour.
        QTest::newRow("2.5 rounds to 2") << "1.375" << false << 1 << 4 << "Output 2 .. 5" << C::Normal << 2;
        // Together the three rows pin down the rounding: rounding halves up would turn 2.5 into 3,
        // and rounding them away from zero would also turn -2.5 into -3.
        QTest::newRow("3.5 rounds to 4") << "1.625" << false << 1 << 4 << "Output 4 .. 7" << C::Normal << 4;
        QTest::newRow("-2.5 rounds to -2") << "0.125" << false << 1 << 4 << "Output -2 .. 1" << C::Normal << -2;
    }

    void dccOutputRange() {
        QFETCH(QString, address);
        QFETCH(bool, allow0);
        QFETCH(int, base);
        QFETCH(int, total);
        const DccOutputRange r = showDccOutputRange(address.toStdString(), allow0, base, total);
        // QTEST compares with the column of that name in the current row, so these names must
        // match those in the data function.
        QTEST(QString::fromStdString(r.label.text), "text");
        QTEST(r.label.colour, "colour");
        QTEST(r.dccFirstOutput, "firstOutput");
    }

    void xdccOutputRange_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allow0");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LabelColour>("colour");
        QTest::addColumn<int>("firstAddress");
        using C = LabelColour;
        // Here one address is one output, so nothing is multiplied by four: 2040 + 6 - 1 = 2045
        // still fits, and a seventh output does not. The overflow word is also spelt differently
        // from the DCC label's.
        QTest::newRow("2040 + 6 fits") << "2040" << false << 1 << 6 << "Output 2040 .. 2045" << C::Normal << 2040;
        QTest::newRow("2040 + 7 overflows") << "2040" << false << 1 << 7 << "Output 2040 .. OVERFLOW" << C::Red << 2040;
        // The base is added to the typed address, 2040 + 1 = 2041. The range then ends at 2046 and
        // still counts as fitting, although 2046 is one too far in the row above.
        QTest::newRow("allow 0 adds the base") << "2040" << true << 1 << 6 << "Output 2041 .. 2046" << C::Normal << 2041;
        QTest::newRow("allow 0, base 0") << "0" << true << 0 << 32 << "Output 0 .. 31" << C::Normal << 0;
        QTest::newRow("address 1") << "1" << false << 1 << 32 << "Output 1 .. 32" << C::Normal << 1;
        QTest::newRow("no addresses") << "1" << false << 1 << 0 << "No addr in use" << C::Unchanged << 1;
        QTest::newRow("non-numeric") << "x" << false << 1 << 2 << "Output 0 .. 1" << C::Normal << 0;
    }

    void xdccOutputRange() {
        QFETCH(QString, address);
        QFETCH(bool, allow0);
        QFETCH(int, base);
        QFETCH(int, total);
        const XdccOutputRange r = showXdccOutputRange(address.toStdString(), allow0, base, total);
        QTEST(QString::fromStdString(r.label.text), "text");
        QTEST(r.label.colour, "colour");
        QTEST(r.xdccFirstAddress, "firstAddress");
        QCOMPARE(r.label.isRed(), r.label.colour == LabelColour::Red);
    }

    void wildAddressText_doesNotOverflow() {
        // 400 digits are more than a double can hold. The result must stop at the limits of int,
        // and the end of the range must not wrap round: INT_MAX plus 31 more outputs still has to
        // read as an overflow.
        const std::string huge(400, '9');
        const DccOutputRange r = showDccOutputRange(huge, false, 1, 32);
        QVERIFY(r.label.isRed());
        QCOMPARE(r.dccFirstOutput, INT_MAX);
        const XdccOutputRange x = showXdccOutputRange(std::string("-").append(huge), false, 1, 1);
        QVERIFY(!x.label.isRed());
        QCOMPARE(x.xdccFirstAddress, INT_MIN);
    }

    void pinDccAddresses() {
        // A count of 0 gives a dash whatever the other numbers are; otherwise the text is the
        // first number plus the pin's index, 5 + 3 = 8.
        QCOMPARE(showPinDccAddress(0, 5, 3), std::string("-"));
        QCOMPARE(showPinDccAddress(2, 5, 3), std::string("8"));
        QCOMPARE(showPinXdccAddress(0, 2040, 1), std::string("-"));
        QCOMPARE(showPinXdccAddress(1, 2040, 1), std::string("2041"));
    }

    void pinSerialAddress_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("extended");
        QTest::addColumn<int>("base");
        QTest::addColumn<bool>("flex");
        QTest::addColumn<int>("flexAddress");
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("checkX");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("pin");
        // The serial address is module * 32 + index + base, 64 + 5 + 1 = 70. The pin address adds
        // the base to each part, 2 + 1 and 5 + 1.
        QTest::newRow("module 2 index 5") << 1 << 5 << 2 << 4 << 1 << false << 0 << false << false << "70" << "3.6";
        // The extended address goes in the middle, also raised by the base: 4 + 1 = 5. The serial
        // address stays the same.
        QTest::newRow("with eXtended address") << 1 << 5 << 2 << 4 << 1 << false << 0 << false << true << "70" << "3.5.6";
        QTest::newRow("no serial addresses") << 0 << 5 << 2 << 4 << 1 << false << 0 << false << true << "-" << "-";
        QTest::newRow("base 0") << 1 << 5 << 2 << 4 << 0 << false << 0 << false << false << "69" << "2.5";
        // Index 32 lies past the 32 outputs of a module, so there is no serial address, but the
        // pin address is still shown.
        QTest::newRow("index 32 beyond 32 outputs") << 1 << 32 << 2 << 0 << 1 << false << 0 << false << false << "-" << "3.33";
        // Native mode counts 128 outputs to a module: 2 * 128 + 32 + 1 = 289. Index 127 is
        // therefore the last one valid, and 128 gives dashes for both.
        QTest::newRow("native mode, index 32") << 1 << 32 << 2 << 0 << 1 << false << 0 << true << false << "289" << "3.33";
        QTest::newRow("native mode, index 127") << 1 << 127 << 0 << 0 << 1 << false << 0 << true << false << "128" << "1.128";
        QTest::newRow("native mode, index 128") << 1 << 128 << 0 << 0 << 1 << false << 0 << true << false << "-" << "-";
        // Flex addressing starts from its own address, four outputs each, and not from the module:
        // 10 * 4 + 5 + 0 = 45.
        QTest::newRow("flex addressing") << 1 << 5 << 2 << 0 << 0 << true << 10 << false << false << "45" << "2.5";
        // The serial address follows the flex rule, 1 * 4 + 200 + 1 = 205, without the limit of
        // 128, while the pin address is still a dash for index 200.
        QTest::newRow("flex wins over native") << 1 << 200 << 0 << 0 << 1 << true << 1 << true << false << "205" << "-";
    }

    void pinSerialAddress() {
        SerialAddressInputs in;
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, module);
        QFETCH(int, extended);
        QFETCH(int, base);
        QFETCH(bool, flex);
        QFETCH(int, flexAddress);
        QFETCH(bool, native);
        QFETCH(bool, checkX);
        in.pellamAddressCount = count;
        in.pellamAddressIndex = index;
        in.moduleAddress = module;
        in.extendedAddress = extended;
        in.numberingBase = base;
        in.pellamFlexAddressing = flex;
        in.pellamAddress = flexAddress;
        in.nativeMode = native;
        in.checkXaddress = checkX;
        const PinSerialAddress r = showPinSerialAddress(in);
        QTEST(QString::fromStdString(r.serialAddress), "serial");
        QTEST(QString::fromStdString(r.pinAddress), "pin");
    }

    void storeOverloads_readTheCurrentPin() {
        ConfigurationStore s;
        initialiseStore(s);
        s.currentPin = 3;
        s.moduleAddress = 2;
        s.general.dccAddress.assign(1, '2');  // not = "2": GCC 12 -Wrestrict false positive
        const DccOutputRange dcc = showDccOutputRange(s);
        QCOMPARE(dcc.label.text, std::string("Output 5 .. 36"));
        // The per-pin text reads the first output from the store, so the result is stored before
        // the next check: 5 plus index 3 gives 8.
        s.dccFirstOutput = dcc.dccFirstOutput;
        QCOMPARE(showPinDccAddress(s), std::string("8"));
        s.xdccFirstAddress = showXdccOutputRange(s).xdccFirstAddress;
        QCOMPARE(showPinXdccAddress(s), std::string("4"));
        s.pins[3].xdccAddressCount = 0;
        QCOMPARE(showPinXdccAddress(s), std::string("-"));
        const PinSerialAddress serial = showPinSerialAddress(serialAddressInputs(s, false));
        // Module 2 and pin 3 give 2 * 32 + 3 + 1 = 68, and 3.4 as the pin address.
        QCOMPARE(serial.serialAddress, std::string("68"));
        QCOMPARE(serial.pinAddress, std::string("3.4"));
    }
};

int runAddressAllocationTests(int argc, char** argv) {
    TestAddressAllocation t;
    // qExec runs the private slots as tests and returns the number that failed, which main adds to
    // its sum.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_AddressAllocation.moc"
