/*
 * Checks the small rules behind a settings page: which LED boxes stay ticked after a click, how
 * typed addresses become stored ones, which serial addressing controls are shown, and how a pin
 * heading reads. The rules are free functions called with plain values, so no widget is needed.
 * Where a slot has a partner ending in _data, Qt Test runs the partner first and then calls the
 * slot once per row. QFETCH and QTEST find columns by name, so a renamed column must change in
 * both slots.
 */
#include "GeneralPageRules.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

class TestGeneralPageRules : public QObject {
    Q_OBJECT
private slots:
    // Boxes 0 to 6 map to the same bits of the mask, and box 7 is the default. Ticking box 4 on an
    // empty mask gives 0b10000 and ends the default. Whenever the mask ends up empty, the default
    // is shown again.
    void ledBoxClick_data() {
        QTest::addColumn<int>("functions");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("functionsAfter");
        QTest::addColumn<bool>("greyAfter");
        QTest::newRow("default ticked clears the functions") << 0b1010011 << false << 7 << true << 0 << true;
        QTest::newRow("default clicked while grey stays grey") << 0 << true << 7 << false << 0 << true;
        QTest::newRow("a function ticked ends the default") << 0 << true << 4 << true << 0b10000 << false;
        QTest::newRow("a second function") << 0b1 << false << 6 << true << 0b1000001 << false;
        QTest::newRow("unticking one of two") << 0b101 << false << 0 << false << 0b100 << false;
        QTest::newRow("unticking the last one greys the default") << 0b100 << false << 2 << false << 0 << true;
        // Starts with no function set and the default not shown either, a state that a click must
        // still resolve to the default.
        QTest::newRow("unticking at start-up greys the default") << 0 << false << 3 << false << 0 << true;
    }
    void ledBoxClick() {
        QFETCH(int, functions);
        QFETCH(bool, grey);
        QFETCH(int, box);
        QFETCH(bool, ticked);
        const LedFunctionBoxes after =
            ledFunctionBoxClicked({static_cast<uint8_t>(functions), grey}, box, ticked);
        QTEST(int(after.functions), "functionsAfter");
        QTEST(after.defaultShown, "greyAfter");
    }

    void ledBoxesFromTheBoard() {
        // The extra parentheses keep the comma inside the braces from splitting the macro
        // argument.
        QCOMPARE(ledFunctionBoxesFrom(0), (LedFunctionBoxes{0, true}));
        QCOMPARE(ledFunctionBoxesFrom(0x41), (LedFunctionBoxes{0x41, false}));
    }

    // Four field values share one stored address: subtract the base, divide by 4 rounding down,
    // and clamp to 0..127. Typing 10 with base 1 gives 9 / 4 = 2, which is shown as 2 * 4 + 1 = 9,
    // the start of its group.
    void pellamFlexField_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("pellamAddress");
        QTest::addColumn<int>("shown");
        QTest::newRow("10 from 1 is the group at 9") << 1 << 10 << 2 << 9;
        // 599 / 4 is 149, which clamps to 127 and shows as 127 * 4 + 1 = 509.
        QTest::newRow("600 from 1 is the last group") << 1 << 600 << 127 << 509;
        QTest::newRow("0 from 1 is the first group") << 1 << 0 << 0 << 1;
        QTest::newRow("exact group start") << 1 << 13 << 3 << 13;
        QTest::newRow("base 0") << 0 << 11 << 2 << 8;
        QTest::newRow("base 0, top") << 0 << 508 << 127 << 508;
        QTest::newRow("negative") << 0 << -20 << 0 << 0;
    }
    void pellamFlexField() {
        QFETCH(int, base);
        QFETCH(int, typed);
        QFETCH(int, pellamAddress);
        const int pa = pellamAddressFromField(typed, base);
        QCOMPARE(pa, pellamAddress);
        QTEST(pellamField(pa, base), "shown");
    }

    void pellamSpinner_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("to");
        QTest::newRow("up") << 2 << 1 << 3;
        QTest::newRow("down") << 2 << -1 << 1;
        QTest::newRow("up at 127 stays") << 127 << 1 << 127;
        QTest::newRow("down at 0 stays") << 0 << -1 << 0;
    }
    void pellamSpinner() {
        QFETCH(int, from);
        QFETCH(int, delta);
        QTEST(pellamAddressStepped(from, delta), "to");
    }

    // The stored value is the typed one minus the base, clamped to 0..95. With base 1, 200 becomes
    // 199 and then 95, while 0 becomes -1 and then 0.
    void moduleExtendedAddress_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("base 1, inside") << 1 << 10 << 9;
        QTest::newRow("base 1, below") << 1 << 0 << 0;
        QTest::newRow("base 1, above") << 1 << 200 << 95;
        QTest::newRow("base 0, top") << 0 << 95 << 95;
        QTest::newRow("base 0, above") << 0 << 96 << 95;
    }
    void moduleExtendedAddress() {
        QFETCH(int, base);
        QFETCH(int, typed);
        QTEST(moduleExtendedAddressFromField(typed, base), "stored");
    }

    // Each mode, once on, hides the box of the other; the address fields appear only with flex
    // addressing.
    void serialAddressingVisibility_data() {
        QTest::addColumn<int>("flex");
        QTest::addColumn<int>("native");
        QTest::addColumn<bool>("flexFields");
        QTest::addColumn<bool>("nativeBox");
        QTest::addColumn<bool>("flexBox");
        QTest::newRow("neither") << 0 << 0 << false << true << true;
        QTest::newRow("flex") << 1 << 0 << true << false << true;
        QTest::newRow("native") << 0 << 1 << false << true << false;
    }
    void serialAddressingVisibility() {
        QFETCH(int, flex);
        QFETCH(int, native);
        GeneralSettings g;
        g.pellamFlexAddressing = static_cast<uint8_t>(flex);
        g.nativeMode = static_cast<uint8_t>(native);
        // The qualifier is needed because the bare name would find this slot instead of the free
        // function.
        const SerialAddressingVisibility v = tarvex::serialAddressingVisibility(g);
        QTEST(v.flexAddressFields, "flexFields");
        QTEST(v.nativeModeBox, "nativeBox");
        QTEST(v.flexAddressingBox, "flexBox");
    }

    // The whole string is compared, so the column spacing counts as well as the numbers.
    void hardwareHeadingFollowsTheBase() {
        QCOMPARE(hardwarePinHeading(1), std::string("Pin       1..8         9..16      17..24       25..32"));
        QCOMPARE(hardwarePinHeading(0), std::string("Pin       0..7         8..15      16..23       24..31"));
    }
};

// The result is 0 only when no test failed, so the caller can use it as a status.
int runGeneralPageRulesTests(int argc, char** argv) {
    TestGeneralPageRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_GeneralPageRules.moc"
