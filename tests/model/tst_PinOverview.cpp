/*
 * Checks the overview table that turns a whole ConfigurationStore into one row of text per pin.
 * The store is initialised, a few pins are changed, the address indexes are recomputed, and only
 * then is pinOverview() called. Each changed pin stands for one case, such as a pin without
 * addresses, an unknown type or a pointer to another pin, and the untouched pins show the
 * defaults.
 */
#include "AddressAllocation.h"
#include "ConfigurationStore.h"
#include "PinOverview.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

class TestPinOverview : public QObject {
    Q_OBJECT
private slots:
    void rows_showEachPinAsThePagesDo() {
        ConfigurationStore s;
        initialiseStore(s);
        s.moduleAddress = 2;
        s.pins[0].pellamAddressCount = 3;  // moves the serial index of every later pin
        // A pin without DCC addresses shows "-" and uses none up, so pin 2 gets address 2.
        s.pins[1].dccAddressCount = 0;
        s.pins[3].description = "Home signal";
        s.pins[3].deviceDescription = "Signal";
        s.pins[3].aspectConfig = 3;
        s.pins[3].initAspect = 2;
        // The pointer is relative: 4 - 1 leads to pin 3, shown as 4, and the device text comes
        // from there.
        s.pins[4].devicePointer = -1;
        s.pins[5].pinConfig[0] = 3;
        s.pins[6].pinConfig[0] = 9;
        // 7 + 30 = 37 is no pin, so the head is shown as "?" and no device text is looked up.
        s.pins[7].devicePointer = 30;  // leads off the board
        s.pins[8].pellamAddressCount = 0;
        // Has to follow the changed counts, because a pin's serial index is the sum of the counts
        // before it.
        recomputeAddressIndexes(s);
        s.dccFirstOutput = showDccOutputRange(s).dccFirstOutput;
        const auto rows = pinOverview(s, false);
        QCOMPARE(int(rows.size()), kPinCount);

        QCOMPARE(rows[0].number, std::string("1"));
        QCOMPARE(rows[0].configuration, std::string("-"));
        QCOMPARE(rows[0].aspects, std::string("-"));
        QCOMPARE(rows[0].dccAddress, std::string("1"));
        QCOMPARE(rows[0].serialAddress, std::string("65"));   // 1 + 0 + 32 x 2
        QCOMPARE(rows[1].dccAddress, std::string("-"));
        QCOMPARE(rows[2].dccAddress, std::string("2"));
        // Pin 1 adds one more to pin 0's three, hence 1 + 4 + 32 x 2 = 69.
        QCOMPARE(rows[2].serialAddress, std::string("69"));   // index 4 after pin 0's three

        QCOMPARE(rows[3].description, std::string("Home signal"));
        QCOMPARE(rows[3].aspects, std::string("4 x 9 steps"));
        // The stored 2 is shown as 1.
        QCOMPARE(rows[3].initialAspect, std::string("1"));
        QCOMPARE(rows[3].device, std::string("Signal"));
        QCOMPARE(rows[3].headPin, std::string("4"));
        QCOMPARE(rows[4].device, std::string("Signal"));
        QCOMPARE(rows[4].headPin, std::string("4"));
        QCOMPARE(rows[5].configuration, std::string("PWM inverted"));
        QCOMPARE(rows[6].configuration, std::string("Unknown (9)"));
        QCOMPARE(rows[7].headPin, std::string("?"));
        QVERIFY(rows[7].device.empty());
        QCOMPARE(rows[8].serialAddress, std::string("-"));
        QVERIFY(rows[9].headPin.empty());
    }

    void numbers_followTheNumberingBase() {
        ConfigurationStore s;
        initialiseStore(s);
        s.numberingBase = 0;
        s.pins[10].devicePointer = -2;
        const auto rows = pinOverview(s, false);
        QCOMPARE(rows[0].number, std::string("0"));
        // 10 - 2 = 8. With base 0 the number is shown as it is, where base 1 would give 9.
        QCOMPARE(rows[10].headPin, std::string("8"));
    }
};

int runPinOverviewTests(int argc, char** argv) {
    TestPinOverview t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_PinOverview.moc"
