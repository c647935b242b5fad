// What the pin configuration pages show and how their edits change the pin.

#include "PinConfigPageRules.h"
#include "tst_pincfg_Runners.h"

#include <QtTest>

#include <map>

using namespace tarvex;

using Elements = std::array<uint8_t, kPinConfigElements>;
using Shown = std::map<std::string, int>;
// Test columns and QFETCH carry these types through Qt's metatype system, which requires the
// declaration at global scope before first use. The aliases are needed because the commas inside
// the template arguments would split the macro's argument.
Q_DECLARE_METATYPE(Elements)
Q_DECLARE_METATYPE(Shown)

namespace {

// Keys the shown values by control name, so the order of the boxes doesn't matter while a missing
// or extra box still makes the comparison fail.
Shown shownBoxes(const PinConfigView& v) {
    Shown out;
    for (const ParameterBoxValue& b : v.boxes) out[b.box->control] = b.shown;
    return out;
}

// An unknown name ends the whole run with a message, so a misspelt control can't lead to a null
// dereference in a test.
const PinParameterBox& box(const char* name) {
    const PinParameterBox* b = findPinParameterBox(name);
    if (!b) qFatal("no box %s", name);
    return *b;
}

}  // namespace

// The rules are tested without any widgets. The show tests put raw elements into a store and check
// the view built from them; the editing tests go the other way, calling one rule on a bare
// PinRecord and checking the stored bytes. Both directions must agree on the encoding, in which
// servo positions and bounces are stored with 64 added. Page numbers in the tables are 0 Clear, 1
// Servo, 2 PWM and 3 Input.
class TestPinConfigPageRules : public QObject {
    Q_OBJECT
private slots:
    void show_data() {
        QTest::addColumn<Elements>("elements");
        QTest::addColumn<int>("active1");
        QTest::addColumn<int>("page");
        QTest::addColumn<Shown>("boxes");
        QTest::addColumn<int>("live");  // servo position or PWM level from PinConfigActive1

        // Type 0 shows no boxes, even though later elements and the live value are not zero.
        QTest::newRow("not configured") << Elements{0, 9, 9} << 9 << 0 << Shown{} << 0;
        // Signed boxes subtract 64: element 1 is 70 and shows 6, element 10 is 1 and shows -63,
        // and the live 54 gives -10. Speeds, factors, friction and the anti-mass value are shown
        // as stored.
        QTest::newRow("servo: positions less 64")
            << Elements{1, 70, 8, 0, 127, 58, 1, 0, 127, 5, 1, 6, 0} << 54 << 1
            << Shown{{"TextSrvInitPos", 6},      {"TextMidpoint", -64},      {"TextSrvAntiMass", 127},
                     {"TextSrvFriction", 58},    {"TextSrvMaxSpd", 1},       {"TextSrvMaxAccel", 0},
                     {"TextBounceDown", 63},     {"TextBounceDownFactor", 5}, {"TextBounceUp", -63},
                     {"TextBounceUpFactor", 6}}
            << -10;
        // 200 - 64 is 136, past the end of the slider, so the position is held at 63.
        QTest::newRow("servo: a live value off the slider stays on it")
            << Elements{1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0, 0} << 200 << 1
            << Shown{{"TextSrvInitPos", 0},  {"TextMidpoint", 0},        {"TextSrvAntiMass", 127},
                     {"TextSrvFriction", 58}, {"TextSrvMaxSpd", 127},    {"TextSrvMaxAccel", 127},
                     {"TextBounceDown", 0},  {"TextBounceDownFactor", 0}, {"TextBounceUp", 0},
                     {"TextBounceUpFactor", 0}}
            << 63;
        QTest::newRow("PWM inverted")
            << Elements{3, 7, 3, 28, 2, 30} << 12 << 2
            << Shown{{"TextPWMInitLevel", 7}, {"TextPWMAccel", 28}, {"TextPWMOffLevel", 2}, {"TextPWMOnLevel", 30}}
            << 12;
        QTest::newRow("PWM: level above 31 shows 31")
            << Elements{2} << 64 << 2
            << Shown{{"TextPWMInitLevel", 0}, {"TextPWMAccel", 0}, {"TextPWMOffLevel", 0}, {"TextPWMOnLevel", 0}}
            << 31;
        // The two delays come from elements 3 and 4. The live column is not checked for this page.
        QTest::newRow("input") << Elements{4, 0, 0, 10, 20} << 0 << 3
                               << Shown{{"TextInputDelay(0)", 10}, {"TextInputDelay(1)", 20}} << 0;
    }

    void show() {
        QFETCH(Elements, elements);
        QFETCH(int, active1);
        QFETCH(int, page);
        QFETCH(int, live);
        ConfigurationStore s;
        s.pins[5].pinConfig = elements;
        s.pins[5].pinConfigActive1 = uint8_t(active1);
        const PinConfigView v = showConfigurationPage(s, 5);
        // A failed QVERIFY leaves the slot, so the empty optional is not dereferenced on the next
        // line.
        QVERIFY(v.page);
        QCOMPARE(int(*v.page), page);
        QTEST(shownBoxes(v), "boxes");
        QVERIFY(v.unknownMessage.empty());
        // The live value is compared only on the page that uses it; the other rows carry a 0 that
        // is not checked.
        if (page == 1) QCOMPARE(v.servoPosition, live);
        if (page == 2) QCOMPARE(v.pwmLevel, live);
        QCOMPARE(v.pwmInverted, elements[0] == 3);
        QCOMPARE(v.inputLowActive, elements[0] == 5);
    }

    // For a servo the low three bits hold the range and the bits worth 16, 32 and 64 hold the
    // three flags. For PWM, bits 0 and 1 are two separate modes, so 2 gives 0 and 1.
    void show_flagsOfElement2() {
        ConfigurationStore s;
        s.pins[0].pinConfig = {1, 64, 7};
        QCOMPARE(showConfigurationPage(s, 0).servoFlags, (ServoFlags{0, false, false, false}));  // 7 shows "Off"
        // The sum is 123: range 3 with all three flags set. The 8 has no field of its own in the
        // view.
        s.pins[0].pinConfig[2] = 64 + 32 + 16 + 8 + 3;
        QCOMPARE(showConfigurationPage(s, 0).servoFlags, (ServoFlags{3, true, true, true}));
        s.pins[0].pinConfig = {2, 0, 2};
        QCOMPARE(showConfigurationPage(s, 0).pwmFlags, (PwmFlags{0, 1}));
    }

    // An unknown type leaves the page unset and delivers a message in its place, so the caller can
    // tell it from type 0, which does have a page.
    void show_unknownTypeKeepsThePage() {
        ConfigurationStore s;
        s.pins[3].pinConfig[0] = 6;
        const PinConfigView v = showConfigurationPage(s, 3);
        QVERIFY(!v.page);
        QCOMPARE(v.unknownMessage, std::string("Unknown configuration: 6"));
        QVERIFY(v.boxes.empty());
    }

    // The warning follows the general page's driver boxes for the pin's group
    // of eight, on the servo and input pages only.
    void show_hardwareWarning_data() {
        // The group is the pin number divided by eight: 12 falls in group 1 and 28 in group 3,
        // which both have a driver set, while 7 falls in group 0, which has none.
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("warning");
        QTest::newRow("pin 12 servo") << 12 << 1 << true;
        QTest::newRow("pin 12 input") << 12 << 5 << true;
        QTest::newRow("pin 12 PWM") << 12 << 2 << false;
        QTest::newRow("pin 12 clear") << 12 << 0 << false;
        QTest::newRow("pin 7 servo, other group") << 7 << 1 << false;
        QTest::newRow("pin 28 input, sink driver") << 28 << 4 << true;
    }

    void show_hardwareWarning() {
        QFETCH(int, pin);
        QFETCH(int, type);
        ConfigurationStore s;
        s.general.hardwareConfig = {0, 2, 0, 1};  // source on pins 8..15, sink on 24..31
        s.pins[std::size_t(pin)].pinConfig[0] = uint8_t(type);
        QTEST(showConfigurationPage(s, pin).hardwareWarning, "warning");
    }

    // Choosing the page that already fits the type must change nothing, or an inverted PWM pin
    // would fall back from type 3 to 2. A real change writes the new page's defaults over all
    // elements but the last, whose 9 survives both changes.
    void choose_pwmInvertedThenServoThenClear() {
        PinRecord pin;
        pin.pinConfig = {3, 10, 1, 20, 5, 25, 0, 0, 0, 0, 0, 0, 9};
        const PinRecord inverted = pin;
        QVERIFY(!chooseConfigurationPage(pin, PinConfigPage::Pwm));
        QCOMPARE(pin, inverted);
        QVERIFY(chooseConfigurationPage(pin, PinConfigPage::Servo));
        QCOMPARE(pin.pinConfig, (Elements{1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0, 9}));
        // The live value is reset as well: 64 is the stored form of position 0.
        QCOMPARE(int(pin.pinConfigActive1), 64);
        QVERIFY(chooseConfigurationPage(pin, PinConfigPage::Clear));
        QCOMPARE(pin.pinConfig, (Elements{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}));
    }

    // Text is first read as a number, then limited, then encoded. "-70" becomes -63 and is stored
    // as 1; "12abc" reads as 12 and is stored as 76. Text without a number reads as 0, which the
    // speed box raises to its minimum of 1.
    void commitText_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("stored");
        QTest::newRow("BounceUp -70") << "TextBounceUp" << "-70" << -63 << 1;
        QTest::newRow("MaxAcc 0") << "TextSrvMaxAccel" << "0" << 1 << 1;
        QTest::newRow("MaxSpd 200") << "TextSrvMaxSpd" << "200" << 127 << 127;
        QTest::newRow("MaxSpd not a number") << "TextSrvMaxSpd" << "x" << 1 << 1;
        QTest::newRow("Midpoint 12abc") << "TextMidpoint" << "12abc" << 12 << 76;
        QTest::newRow("Initial Position -64") << "TextSrvInitPos" << "-64" << -64 << 0;
        QTest::newRow("On-Level 40") << "TextPWMOnLevel" << "40" << 31 << 31;
        QTest::newRow("OFF-delay empty") << "TextInputDelay(0)" << "" << 0 << 0;
    }

    // Only the box's element changes.
    void commitText() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, stored);
        const PinParameterBox& b = box(control.toUtf8().constData());
        PinRecord pin;
        // None of the rows stores 50, so the edited element is sure to change and a stray write to
        // another one stands out.
        pin.pinConfig.fill(50);
        Elements expected = pin.pinConfig;
        expected[std::size_t(b.element)] = uint8_t(stored);
        QTEST(commitParameterText(pin, b, text.toStdString()), "shown");
        QCOMPARE(pin.pinConfig, expected);
    }

    // Up-down limits differ from those for typed text: bounce reaches -64 and acceleration 0,
    // where a typed value stops at -63 and 1.
    void upDown_reachesItsOwnRangeAndTouchesOneElement() {
        PinRecord pin;
        pin.pinConfig = {4, 0, 0, 10, 20};
        QCOMPARE(stepParameter(pin, box("TextInputDelay(1)"), 21), 21);
        QCOMPARE(pin.pinConfig, (Elements{4, 0, 0, 10, 21}));
        QCOMPARE(stepParameter(pin, box("TextBounceUp"), -64), -64);
        QCOMPARE(int(pin.pinConfig[10]), 0);
        QCOMPARE(stepParameter(pin, box("TextSrvMaxAccel"), 0), 0);
        QCOMPARE(int(pin.pinConfig[7]), 0);
        QCOMPARE(stepParameter(pin, box("TextSrvMaxSpd"), 0), 1);  // MaxSpd's up-down stops at 1
    }

    // While text is being typed, only the two initial-value boxes store at once, and a value
    // outside the limits is left unstored instead of being limited. Rows that store nothing expect
    // the 50 put there beforehand. A lone "-" reads as 0, hence 64.
    void typing_storesOnlyInitialValuesInsideTheLimits_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<int>("stored");
        QTest::newRow("Initial Level 12") << "TextPWMInitLevel" << "12" << true << 12;
        QTest::newRow("Initial Level 40 waits") << "TextPWMInitLevel" << "40" << false << 50;
        QTest::newRow("Initial Position -5") << "TextSrvInitPos" << "-5" << true << 59;
        QTest::newRow("Initial Position half-typed -") << "TextSrvInitPos" << "-" << true << 64;
        QTest::newRow("Initial Position -65 waits") << "TextSrvInitPos" << "-65" << false << 50;
        QTest::newRow("Midpoint waits for the commit") << "TextMidpoint" << "5" << false << 50;
    }

    void typing_storesOnlyInitialValuesInsideTheLimits() {
        QFETCH(QString, control);
        QFETCH(QString, text);
        const PinParameterBox& b = box(control.toUtf8().constData());
        PinRecord pin;
        pin.pinConfig.fill(50);
        QTEST(parameterTextEdited(pin, b, text.toStdString()), "stores");
        QTEST(int(pin.pinConfig[std::size_t(b.element)]), "stored");
    }

    // An edit rebuilds element 2 from the given flags instead of changing single bits, so whatever
    // is not passed in is lost.
    void flags_everyEditSetsBit3AndDropsInitialised() {
        PinRecord pin;
        pin.pinConfig = {1, 64, 7};
        const ServoFlags f = decodeServoFlags(pin.pinConfig[2]);
        // Passes on the decoded range, which is 0 for the stored 7, so the result is 8 + 32 = 40
        // and the old 7 is not written back.
        editServoFlags(pin, f.range, f.autoSuspend, true);  // tick "Suspended" on a range shown "Off"
        QCOMPARE(int(pin.pinConfig[2]), 40);
        pin.pinConfig[2] = 64 + 8 + 2;  // read from the board with "Servo Initialised"
        editServoFlags(pin, 2, true, false);
        // The 64 is gone, because the edit takes no value for it.
        QCOMPARE(int(pin.pinConfig[2]), 8 + 16 + 2);
        // The PWM edit writes only its two mode bits: 1 + 2 = 3, with nothing left of the servo
        // flags.
        editPwmModes(pin, 1, 1);
        QCOMPARE(int(pin.pinConfig[2]), 3);
    }

    // Each tick box switches between two neighbouring types, 2 and 3 or 4 and 5. The type is set
    // outright, which is why the input box turns a PWM pin into type 5 here.
    void typeBoxes() {
        PinRecord pin;
        pin.pinConfig[0] = 2;
        editPwmInverted(pin, true);
        QCOMPARE(int(pin.pinConfig[0]), 3);
        editPwmInverted(pin, false);
        QCOMPARE(int(pin.pinConfig[0]), 2);
        editInputLowActive(pin, true);
        QCOMPARE(int(pin.pinConfig[0]), 5);
        editInputLowActive(pin, false);
        QCOMPARE(int(pin.pinConfig[0]), 4);
    }

    // Both sliders write element 1, so the second call replaces the first. The level is stored as
    // it is, the position with 64 added: -20 becomes 44.
    void initialValuesFromTheSliders() {
        PinRecord pin;
        QCOMPARE(initialLevelFromSlider(pin, 17), 17);
        QCOMPARE(int(pin.pinConfig[1]), 17);
        QCOMPARE(initialPositionFromSlider(pin, -20), -20);
        QCOMPARE(int(pin.pinConfig[1]), 44);
    }

    // The lists are compared in order, so moving a box within a page fails the test. The initial
    // level and initial position boxes are not among them.
    void commitAll_order_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("Clear") << 0 << QStringList{};
        QTest::newRow("Servo") << 1
                               << QStringList{"TextMidpoint",    "TextSrvMaxSpd",       "TextSrvMaxAccel",
                                              "TextSrvAntiMass", "TextSrvFriction",     "TextBounceUp",
                                              "TextBounceDown",  "TextBounceUpFactor", "TextBounceDownFactor"};
        QTest::newRow("PWM") << 2 << QStringList{"TextPWMAccel"};
        QTest::newRow("Input") << 3 << QStringList{"TextInputDelay(0)", "TextInputDelay(1)"};
    }

    void commitAll_order() {
        QFETCH(int, tab);
        QStringList names;
        for (const PinParameterBox* b : commitAllBoxes(PinConfigPage(tab))) names << b->control;
        QTEST(names, "boxes");
    }

    // Expert mode alone shows nothing: the details switch controls the tabs and the active part,
    // and the permanent part needs both.
    void visibility_data() {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("permanent");
        QTest::newRow("no details") << false << true << false << false << false;
        QTest::newRow("details") << true << false << true << true << false;
        QTest::newRow("details, expert") << true << true << true << true << true;
    }

    void visibility() {
        QFETCH(bool, details);
        QFETCH(bool, expert);
        QFETCH(bool, tabs);
        QFETCH(bool, active);
        QFETCH(bool, permanent);
        QCOMPARE(pinConfigVisibility(details, expert), (PinConfigVisibility{tabs, active, permanent}));
    }
};

// Hands the result of qExec back to the caller, nonzero on failure, so it must not be dropped.
int runPinConfigPageRulesTests(int argc, char** argv) {
    TestPinConfigPageRules t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_pincfg_PageRules.moc"
