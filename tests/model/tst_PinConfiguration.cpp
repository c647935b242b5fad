/*
 * Checks the rules behind the pin configuration pages: which page a stored type belongs to, what a
 * page writes when it is chosen, and how the boxes convert between shown and stored values.
 * Element 0 of a pin's 13 configuration elements is the type, and choosePage() compares its page
 * with the chosen one to decide whether the pin is kept or gets defaults. A typed value is first
 * limited, then stored with the offset of its box, and must be shown again unchanged. Each test
 * builds its own PinRecord or settings, so no test depends on another.
 */
#include "PinConfiguration.h"
#include "TestRunners.h"

#include <QtTest>

using namespace tarvex;

using Elements = std::array<uint8_t, kPinConfigElements>;
// Lets QTest carry the array as a column type. The alias is needed because the comma inside
// std::array<...> would split the macro argument.
Q_DECLARE_METATYPE(Elements)

class TestPinConfiguration : public QObject {
    Q_OBJECT
private slots:
    // Types 2 and 3 share the PWM page and 4 and 5 the input page, so a page alone doesn't tell
    // the type.
    void pageForType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("page");  // -1 = unknown
        QTest::newRow("not configured") << 0 << 0;
        QTest::newRow("servo") << 1 << 1;
        QTest::newRow("PWM") << 2 << 2;
        QTest::newRow("PWM inverted") << 3 << 2;
        QTest::newRow("input") << 4 << 3;
        QTest::newRow("input low active") << 5 << 3;
        QTest::newRow("6 unknown") << 6 << -1;
        QTest::newRow("255 unknown") << 255 << -1;
    }

    void pageForType() {
        QFETCH(int, type);
        QFETCH(int, page);
        const auto p = tarvex::pageForType(type);
        // The result is optional. Page 0 is a valid answer, so an unknown type needs the separate
        // mark -1.
        QCOMPARE(p ? int(*p) : -1, page);
        QCOMPARE(isKnownPinType(type), page >= 0);
    }

    void captionsAndTexts() {
        QCOMPARE(std::string(pinConfigPageCaption(PinConfigPage::Clear)), std::string("Clear"));
        QCOMPARE(std::string(pinConfigPageCaption(PinConfigPage::Servo)), std::string("Servo"));
        QCOMPARE(std::string(pinConfigPageCaption(PinConfigPage::Pwm)), std::string("PWM"));
        QCOMPARE(std::string(pinConfigPageCaption(PinConfigPage::Input)), std::string("Input"));
        QCOMPARE(unknownConfigurationMessage(6), std::string("Unknown configuration: 6"));
        QCOMPARE(unknownConfigurationMessage(200), std::string("Unknown configuration: 200"));
    }

    // The first element is the type a page starts with: 2 for PWM, not inverted, but 5 for inputs,
    // low active. active1 equals element 1 in each row.
    void defaults_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<Elements>("elements");
        QTest::addColumn<int>("active1");
        QTest::newRow("Clear") << 0 << Elements{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("Servo") << 1 << Elements{1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0, 0} << 64;
        QTest::newRow("PWM") << 2 << Elements{2, 0, 0, 28, 0, 31, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("Input starts low active") << 3 << Elements{5, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
    }

    void defaults() {
        QFETCH(int, page);
        QFETCH(Elements, elements);
        QFETCH(int, active1);
        const auto p = PinConfigPage(page);
        QCOMPARE(defaultPinConfig(p), elements);

        PinRecord pin;
        // 99 occurs in none of the expected defaults, so an element that applyPageDefaults()
        // forgets to write shows up in the comparison.
        pin.pinConfig.fill(99);
        pin.pinConfigActive1 = 99;
        applyPageDefaults(pin, p);
        Elements expected = elements;
        expected[12] = 99;  // element 12 is never touched
        QCOMPARE(pin.pinConfig, expected);
        QCOMPARE(int(pin.pinConfigActive1), active1);
    }

    // The four positions have the default 64 and are shown less 64, which gives 0. The active
    // position kept outside the array follows the same rule.
    void newServo_showsCentredPositionsAndNoBounce() {
        PinRecord pin;
        applyPageDefaults(pin, PinConfigPage::Servo);
        for (const char* name : {"TextSrvInitPos", "TextMidpoint", "TextBounceDown", "TextBounceUp"}) {
            const PinParameterBox* box = findPinParameterBox(name);
            // A failed QVERIFY leaves the test at once, so a misspelt name can't lead to the null
            // dereference below.
            QVERIFY(box);
            QCOMPARE(shownParameter(*box, pin.pinConfig[box->element]), 0);
        }
        QCOMPARE(shownServoPosition(pin.pinConfigActive1), 0);
    }

    // choosePage() returns true when it applied defaults and false when the pin already fits the
    // page. The pin goes through several pages in turn, so each block starts from what the one
    // before left behind.
    void choosePage_keepsMatchingType_elseAppliesDefaults() {
        PinRecord pin;
        pin.pinConfig = {3, 10, 1, 20, 5, 25, 0, 0, 0, 0, 0, 0, 77};
        pin.pinConfigActive1 = 12;
        const PinRecord inverted = pin;

        // Type 3 belongs to the PWM page, so looking at that page must not turn the pin into type
        // 2 or lose its levels.
        QVERIFY(!choosePage(pin, PinConfigPage::Pwm));
        QCOMPARE(pin, inverted);

        QVERIFY(choosePage(pin, PinConfigPage::Servo));
        QCOMPARE(int(pin.pinConfig[0]), 1);
        QCOMPARE(int(pin.pinConfig[5]), 58);
        QCOMPARE(int(pin.pinConfigActive1), 64);
        QCOMPARE(int(pin.pinConfig[12]), 77);

        // Choosing Clear zeroes elements 0 to 11, yet element 12 still holds the 77 it began with.
        QVERIFY(choosePage(pin, PinConfigPage::Clear));
        for (int e = 0; e <= 11; ++e) QCOMPARE(int(pin.pinConfig[e]), 0);
        QCOMPARE(int(pin.pinConfigActive1), 0);
        QCOMPARE(int(pin.pinConfig[12]), 77);
        // The type is 0 now, which already fits this page, so a second choice changes nothing.
        QVERIFY(!choosePage(pin, PinConfigPage::Clear));

        pin.pinConfig[0] = 4;  // plain input: the input page keeps it, not the low-active default
        QVERIFY(!choosePage(pin, PinConfigPage::Input));
        QCOMPARE(int(pin.pinConfig[0]), 4);

        pin.pinConfig[0] = 9;  // unknown type: any page applies its defaults
        QVERIFY(choosePage(pin, PinConfigPage::Input));
        QCOMPARE(int(pin.pinConfig[0]), 5);
    }

    void typeCheckBoxes() {
        QCOMPARE(int(pwmTypeForInverted(false)), 2);
        QCOMPARE(int(pwmTypeForInverted(true)), 3);
        QCOMPARE(int(inputTypeForLowActive(false)), 4);
        QCOMPARE(int(inputTypeForLowActive(true)), 5);
    }

    // Typed values are cut to the range of the box and then stored with its offset. For BounceUp,
    // -70 becomes -63 and is stored as -63 + 64 = 1; 5 becomes 0 and is stored as 64.
    void parameterBox_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shownAfterCommit");
        QTest::addColumn<int>("stored");
        QTest::newRow("BounceUp -70 -> -63") << "TextBounceUp" << -70 << -63 << 1;
        QTest::newRow("BounceUp 5 -> 0") << "TextBounceUp" << 5 << 0 << 64;
        QTest::newRow("MaxAcc 0 -> 1") << "TextSrvMaxAccel" << 0 << 1 << 1;
        QTest::newRow("MaxSpd 200 -> 127") << "TextSrvMaxSpd" << 200 << 127 << 127;
        QTest::newRow("Initial Position -64") << "TextSrvInitPos" << -64 << -64 << 0;
        QTest::newRow("Initial Position 63") << "TextSrvInitPos" << 63 << 63 << 127;
        QTest::newRow("Midpoint 99 -> 63") << "TextMidpoint" << 99 << 63 << 127;
        QTest::newRow("BounceDown -1 -> 0") << "TextBounceDown" << -1 << 0 << 64;
        QTest::newRow("1/Mass 128 -> 127") << "TextSrvAntiMass" << 128 << 127 << 127;
        QTest::newRow("PWM level 40 -> 31") << "TextPWMInitLevel" << 40 << 31 << 31;
        QTest::newRow("Off - Level -3 -> 0") << "TextPWMOffLevel" << -3 << 0 << 0;
        QTest::newRow("ON-delay 32 -> 31") << "TextInputDelay(1)" << 32 << 31 << 31;
    }

    void parameterBox() {
        QFETCH(QString, control);
        QFETCH(int, typed);
        QFETCH(int, shownAfterCommit);
        const PinParameterBox* box = findPinParameterBox(control.toStdString());
        QVERIFY(box);
        // Limiting comes before storing: the byte is made from the limited value, not from what
        // was typed.
        const int shown = limitTypedParameter(*box, typed);
        QCOMPARE(shown, shownAfterCommit);
        QTEST(int(storedParameter(*box, shown)), "stored");
        // Showing the stored byte again must give the same number, otherwise a box would change
        // its value on the next display.
        QCOMPARE(shownParameter(*box, storedParameter(*box, shown)), shown);
    }

    // The up-downs reach values that typing does not.
    void upDown_keepsToItsOwnRange() {
        const PinParameterBox* bounceUp = findPinParameterBox("TextBounceUp");
        const PinParameterBox* maxAcc = findPinParameterBox("TextSrvMaxAccel");
        QVERIFY(bounceUp && maxAcc);
        // Typing stops at -63, but the up-down goes one further to -64, which is stored as 0.
        // MaxAcc likewise reaches 0 here although typing starts at 1.
        QCOMPARE(limitUpDownParameter(*bounceUp, -64), -64);
        QCOMPARE(int(storedParameter(*bounceUp, -64)), 0);
        QCOMPARE(limitUpDownParameter(*bounceUp, -65), -64);
        QCOMPARE(limitUpDownParameter(*maxAcc, 0), 0);
        QCOMPARE(limitUpDownParameter(*maxAcc, 128), 127);
    }

    // Guards the box table against drifting away from the parameter names: a box added or moved in
    // only one of them fails here.
    void boxTable_agreesWithParameterNames() {
        QCOMPARE(int(pinParameterBoxes().size()), 16);
        for (const PinParameterBox& box : pinParameterBoxes()) {
            // One type stands for each page, since the names are looked up by type and the boxes
            // by page. Types 3 and 5 are sampled after the loop.
            const int type = box.page == PinConfigPage::Servo ? 1 : box.page == PinConfigPage::Pwm ? 2 : 4;
            QCOMPARE(std::string(parameterNames(type)[box.element]), std::string(box.label));
            // Element 0 is the type, element 2 holds the servo flags and element 12 is left alone
            // by the defaults, so no box may edit these.
            QVERIFY(box.element >= 1 && box.element <= 11 && box.element != 2);
            // What can be typed has to lie within the up-down range, or a typed value would be out
            // of bounds for the up-down.
            QVERIFY(box.typedMin >= box.upDownMin && box.typedMax <= box.upDownMax);
            // Positions of the servo are the only values stored plus 64.
            const bool position = box.page == PinConfigPage::Servo &&
                                  (box.element == 1 || box.element == 3 || box.element == 8 || box.element == 10);
            QCOMPARE(box.storedOffset, position ? 64 : 0);
            // Every reachable value fits the stored byte.
            QVERIFY(box.upDownMin + box.storedOffset >= 0 && box.upDownMax + box.storedOffset <= 127);
        }
        QCOMPARE(std::string(parameterNames(3)[3]), std::string("Acceleration"));
        QCOMPARE(std::string(parameterNames(5)[4]), std::string("ON-delay (debounce)"));
        // Types 0 and 9 have no parameters. They give empty names, so a caller can look up any
        // element without checking the type first.
        QCOMPARE(std::string(parameterNames(0)[1]), std::string(""));
        QCOMPARE(std::string(parameterNames(9)[1]), std::string(""));
    }

    // The low three bits are the range, 16 is auto suspend, 32 suspended and 64 initialised. Bit
    // 3, worth 8, does not show in the decoded values: 12 is 8 + 4 and reads as range 4.
    void servoFlags_decode_data() {
        QTest::addColumn<int>("element2");
        QTest::addColumn<int>("range");
        QTest::addColumn<bool>("autoSuspend");
        QTest::addColumn<bool>("suspended");
        QTest::addColumn<bool>("initialised");
        QTest::newRow("defaults") << 0 << 0 << false << false << false;
        QTest::newRow("range 7 shows Off") << 7 << 0 << false << false << false;
        QTest::newRow("range 5 shows Off") << 5 << 0 << false << false << false;
        QTest::newRow("XL written by the tool") << 12 << 4 << false << false << false;
        // + binds tighter than <<, so 8 + 16 + 2 enters the row as the single value 26.
        QTest::newRow("auto suspend") << 8 + 16 + 2 << 2 << true << false << false;
        QTest::newRow("suspended") << 40 << 0 << false << true << false;
        QTest::newRow("initialised by the board") << 64 + 8 + 3 << 3 << false << false << true;
    }

    void servoFlags_decode() {
        QFETCH(int, element2);
        const ServoFlags f = decodeServoFlags(uint8_t(element2));
        QTEST(f.range, "range");
        QTEST(f.autoSuspend, "autoSuspend");
        QTEST(f.suspended, "suspended");
        QTEST(f.initialised, "initialised");
    }

    void servoFlags_editSetsBit3AndClearsBit6() {
        // Element 2 = 7 shows "Off"; ticking "Suspended" then stores 0 + 8 + 32.
        const ServoFlags shown = decodeServoFlags(7);
        QCOMPARE(int(encodeServoFlags(shown.range, shown.autoSuspend, true)), 40);
        // A board-initialised servo loses bit 6 on any edit.
        const ServoFlags init = decodeServoFlags(64 + 8 + 2);
        QVERIFY(init.initialised);
        QCOMPARE(int(encodeServoFlags(init.range, true, init.suspended)), 2 + 8 + 16);
        // With everything set the byte is 60. Bit 3 is added by the encoder itself, and bit 6 has
        // no argument that could set it.
        QCOMPARE(int(encodeServoFlags(4, true, true)), 4 + 8 + 16 + 32);
        // 74 becomes 10: only bit 6 is taken off on the way to the board, while range and bit 3
        // stay.
        QCOMPARE(int(servoFlagsForBoard(64 + 8 + 2)), 10);
    }

    // The first setting counts 1 and the second 2. The uneven pairs (1, 0) and (0, 1) would reveal
    // swapped arguments in either direction.
    void pwmFlags() {
        QCOMPARE(int(encodePwmFlags(0, 0)), 0);
        QCOMPARE(int(encodePwmFlags(1, 0)), 1);
        QCOMPARE(int(encodePwmFlags(0, 1)), 2);
        QCOMPARE(int(encodePwmFlags(1, 1)), 3);
        QCOMPARE(decodePwmFlags(2), (PwmFlags{0, 1}));
        QCOMPARE(decodePwmFlags(1), (PwmFlags{1, 0}));
        QCOMPARE(std::string(kPwmModeCaptions[0]), std::string("Logaritmic"));
    }

    // The entry used is pin / 8. Pin 12 falls in group 1, whose setting 2 is a mismatch; pins 7
    // and 16 lie just outside it, in groups set to 0.
    void hardwareWarning_followsTheGroupOfEight() {
        GeneralSettings g;
        g.hardwareConfig = {0, 2, 0, 1};  // source driver on pins 8..15, sink on 24..31
        QVERIFY(hardwareConfigMismatch(g, 12));
        QVERIFY(hardwareConfigMismatch(g, 8));
        QVERIFY(!hardwareConfigMismatch(g, 7));
        QVERIFY(!hardwareConfigMismatch(g, 16));
        QVERIFY(hardwareConfigMismatch(g, 31));
        // 32 / 8 = 4 is past the four groups, so the answer must be false without reading a fifth
        // entry.
        QVERIFY(!hardwareConfigMismatch(g, 32));
        QCOMPARE(std::string(kHardwareMismatchWarning), std::string("Warning: Hardware Configuration Mismatch"));
    }
};

int runPinConfigurationTests(int argc, char** argv) {
    TestPinConfiguration t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_PinConfiguration.moc"
