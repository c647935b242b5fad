/*
 * Covers the arithmetic that turns stored numbers into tick boxes or time texts and back. Pattern
 * and event map values are bit masks: a decode function fills a box structure, clicks change the
 * boxes, and patternValue or eventMapValue adds the boxes up again. Entries outside the range are
 * limited before they are decoded.
 */
#include "CalculatorTools.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

class TestCalculatorTools : public QObject {
    Q_OBJECT
private slots:
    // One tick is 20 ms at base 0 and eight times longer with each higher base. At base 2 that is
    // 1.28 s, so 63 ticks are 80.64 s, shown as 01:20.64.
    void formatDuration_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("text");
        QTest::newRow("max base 0") << 63 << 0 << "00:01.26";
        QTest::newRow("max base 1") << 63 << 1 << "00:10.08";
        QTest::newRow("max base 2") << 63 << 2 << "01:20.64";
        QTest::newRow("max base 3") << 63 << 3 << "10:45.12";
        QTest::newRow("one tick") << 1 << 0 << "00:00.02";
        QTest::newRow("zero") << 0 << 3 << "00:00.00";
    }
    void formatDuration() {
        QFETCH(int, value);
        QFETCH(int, base);
        QTEST(QString::fromStdString(tarvex::formatDuration(value, base)), "text");
    }

    void limitTimeBase_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("base");
        QTest::newRow("7 -> 3") << 7 << 3;
        QTest::newRow("-2 -> 0") << -2 << 0;
        QTest::newRow("2 stays") << 2 << 2;
    }
    void limitTimeBase() {
        QFETCH(int, entry);
        QTEST(tarvex::limitTimeBase(entry), "base");
    }

    // Outputs 0 and 2 give 1 + 4 = 5, All Dark adds 32 (37) and No Dark adds 64 (69). Ticking No
    // Dark clears All Dark, so the value drops the 32 as it gains the 64.
    void patternValue_withDarkPhaseBoxes() {
        PatternBoxes b;
        b.outputs[0] = b.outputs[2] = true;
        clickAllDark(b, true);
        QCOMPARE(patternValue(b), 37);
        clickNoDark(b, true);
        QVERIFY(!b.allDark);
        QCOMPARE(patternValue(b), 69);
        clickNoDark(b, false);
        QCOMPARE(patternValue(b), 5);
        QVERIFY(!b.allDark);  // unticking one leaves the other as it was
    }

    // Bits 32 and 64 are the dark boxes up to five outputs; with six or seven outputs they belong
    // to outputs +5 and +6 and the dark boxes are disabled. Bits without an enabled box are
    // dropped: 127 with six outputs loses its 64. 300 is first limited to 127.
    void patternToolSetup_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<QString>("checked");  // outputs +0..+6, All Dark, No Dark
        QTest::addColumn<QString>("enabled");  // outputs +0..+6, dark boxes
        QTest::newRow("Multibit 3, 37") << 37 << 3 << "101000010" << "11100001";
        QTest::newRow("Multibit 5, 127") << 127 << 5 << "111110011" << "11111001";
        QTest::newRow("Multibit 6, 127") << 127 << 6 << "111111000" << "11111100";
        QTest::newRow("Multibit 7, 127") << 127 << 7 << "111111100" << "11111110";
        QTest::newRow("entry above 127 limited") << 300 << 2 << "110000011" << "11000001";
    }
    void patternToolSetup() {
        QFETCH(int, entry);
        QFETCH(int, outputs);
        const PatternToolSetup s = tarvex::patternToolSetup(entry, outputs);
        QString checked, enabled;
        for (int k = 0; k < kPatternOutputs; ++k) {
            checked += s.boxes.outputs[k] ? '1' : '0';
            enabled += s.outputEnabled[k] ? '1' : '0';
        }
        checked += QString("%1%2").arg(int(s.boxes.allDark)).arg(int(s.boxes.noDark));
        enabled += s.darkEnabled ? '1' : '0';
        QTEST(checked, "checked");
        QTEST(enabled, "enabled");
    }

    void patternToolSetup_okWithoutChangesGivesTheValueBack() {
        QCOMPARE(patternValue(tarvex::patternToolSetup(37, 3).boxes), 37);
    }

    // The value is option * 16 plus input bits 1, 2, 4 and 8, so 45 is option 2 with inputs 0, 2
    // and 3. Option bits 0 or 4 mark an older value, whose low part names a single input: 0 to 3
    // on-event, 4 to 7 off-event. 70 is 64 + 6, thus the off-event of input 2, given back as 5 *
    // 16 + 4 = 84.
    void decodeEventMap_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("value");  // what the tool gives back unchanged
        QTest::newRow("older 2: on-event of input 2") << 2 << "0010" << 1 << 20;
        QTest::newRow("older 70: off-event of input 2") << 70 << "0010" << 5 << 84;
        QTest::newRow("older 5: off-event of input 1") << 5 << "0100" << 5 << 82;
        QTest::newRow("older 10: no input") << 10 << "0000" << 1 << 16;
        QTest::newRow("45: inputs 0 2 3, disable on") << 45 << "1011" << 2 << 45;
        QTest::newRow("105: inputs 0 3, disable off") << 105 << "1001" << 6 << 105;
        QTest::newRow("127: all, enable off") << 127 << "1111" << 7 << 127;
        QTest::newRow("-3 limited to 0") << -3 << "1000" << 1 << 17;
    }
    void decodeEventMap() {
        QFETCH(int, entry);
        const EventMapBoxes b = tarvex::decodeEventMap(entry);
        QString inputs;
        for (bool i : b.inputs) inputs += i ? '1' : '0';
        QTEST(inputs, "inputs");
        QTEST(b.option, "option");
        QTEST(tarvex::eventMapValue(b), "value");
    }

    // Inputs 0 and 3 add 9. Options 0 and 4 add nothing, so both leave 9, while option 6 gives 96
    // + 9 = 105.
    void eventMapValue_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("value");
        QTest::newRow("Disable Off-Event") << 6 << 105;
        QTest::newRow("Execute On-Event") << 1 << 25;
        QTest::newRow("no option") << 0 << 9;
        QTest::newRow("not an option") << 4 << 9;
    }
    void eventMapValue() {
        QFETCH(int, option);
        EventMapBoxes b;
        b.inputs[0] = b.inputs[3] = true;
        b.option = option;
        QTEST(tarvex::eventMapValue(b), "value");
    }
};

int runCalculatorToolsTests(int argc, char** argv) {
    TestCalculatorTools t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_CalculatorTools.moc"
