// Live output control: which message each control sends, the Test button's
// modifier keys, and the refusals that send nothing.

#include "AddressAllocation.h"
#include "GeneralMessages.h"
#include "LiveControl.h"
#include "tst_general_Rig.h"
#include "tst_general_Runners.h"

#include <QTest>

using namespace tarvex;
using namespace tarvex::test;

namespace {

// Adds the control object under test to the general rig. The base class is constructed first, so
// link already exists when live is bound to it.
struct LiveRig : GeneralRig {
    LiveControl live{link};

    // Immediate commands (0, sub, output, value) as written.
    std::vector<Payload> immediates() const {
        std::vector<Payload> out;
        // Requests of another length or with another first byte are left out, so an empty result
        // does not prove that nothing was sent; tests of refusals look at port.writes() instead.
        for (const auto& p : requests)
            if (p.size() == 4 && p[0] == 0) out.push_back(p);
        return out;
    }
    // True when the last write ends with this Pellam frame.
    bool lastWriteIsPellam(int a, int c, int o, int p) const {
        // back() must not be called on an empty list.
        if (port.writes().empty()) return false;
        const auto& w = port.writes().back();
        const auto f = pellamFrame(a, c, o, p);
        // The size is compared first, since otherwise the start of the comparison could lie before
        // the beginning of the write. Only the tail is compared, so bytes ahead of the frame do
        // not matter.
        return w.size() >= f.size() && std::equal(f.begin(), f.end(), w.end() - std::ptrdiff_t(f.size()));
    }
    // Sets the counts from pin 0 upwards; pins beyond the list keep theirs. The indexes are
    // derived from the counts and must be recomputed here, or the controls would send to outdated
    // addresses.
    void setPellamCounts(std::initializer_list<int> counts) {
        int pin = 0;
        for (int c : counts) store.pins[std::size_t(pin++)].pellamAddressCount = uint8_t(c);
        recomputeAddressIndexes(store);
    }
};

// The order of the fields is shift, control, alt.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kControl{false, true, false};
constexpr KeyModifiers kShiftControl{true, true, false};

}  // namespace

// Each test sets the current pin and aspect or the state of the controls, operates a control and
// compares the messages that went out. In an immediate command the second byte selects how the
// third is meant: 0 for a pin number, 1 for an output from the address map.
class TstLiveControl : public QObject {
    Q_OBJECT

private slots:
    void test_noKeySetsTheAspectOnThePin() {
        LiveRig rig;
        rig.store.currentPin = 4;
        rig.store.currentAspect = 2;
        rig.live.testButtonDown(MouseButton::Left, kNone);
        QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 0, 4, 2}}));
    }

    // The index of pin 5 is the sum of the counts before it, 1 + 0 + 2 + 0 + 1 = 4. The command
    // therefore names output 4 with sub 1, not pin 5.
    void test_controlUsesTheAddressMap() {
        LiveRig rig;
        rig.setPellamCounts({1, 0, 2, 0, 1, 1});
        rig.store.currentPin = 5;
        rig.store.currentAspect = 3;
        rig.live.testButtonDown(MouseButton::Left, kControl);
        QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 1, 4, 3}}));
    }

    void test_shiftSendsPellam_data() {
        QTest::addColumn<bool>("flex");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("output");
        // Pin 6 with one Pellam address on every pin: index 6. Module address 2.
        QTest::newRow("flex, shift") << true << false << 7 << 1 << 10;
        // With flex addressing the control key makes no difference, because the address index is
        // used either way.
        QTest::newRow("flex, shift + control alike") << true << true << 7 << 1 << 10;
        // Pin number and address index are both 6 here, so the rows without flex differ in the
        // mode alone: 0 for the pin, 1 for the index.
        QTest::newRow("no flex, shift: pin number") << false << false << 11 << 0 << 6;
        QTest::newRow("no flex, shift + control: address index") << false << true << 11 << 1 << 6;
    }
    void test_shiftSendsPellam() {
        QFETCH(bool, flex);
        QFETCH(bool, control);
        QFETCH(int, address);
        QFETCH(int, mode);
        QFETCH(int, output);
        LiveRig rig;
        rig.store.general.pellamFlexAddressing = flex;
        // The frame carries 42 in two parts: 42 / 32 = 1 gives the address 4 x 1 + 3 = 7, and 42 %
        // 32 = 10 is the output. Without flex the module address is used instead, 4 x 2 + 3 = 11,
        // and the output stays 6.
        rig.store.general.pellamAddress = 9;  // x = 4 x 9 + 6 = 42
        rig.store.moduleAddress = 2;
        rig.store.currentPin = 6;
        rig.store.currentAspect = 1;
        rig.live.testButtonDown(MouseButton::Left, control ? kShiftControl : kShift);
        QVERIFY(rig.lastWriteIsPellam(address, mode, output, 1));
        QVERIFY(rig.immediates().empty());
        QVERIFY(rig.texts().empty());
    }

    // Every combination that needs the address index is refused for a pin without an address.
    // Shift without flex uses the pin number, which exists regardless, so it is sent.
    void test_pinWithoutPellamAddress_data() {
        QTest::addColumn<bool>("flex");
        QTest::addColumn<int>("keys");  // 0 shift, 1 control, 2 shift + control
        QTest::addColumn<bool>("refused");
        QTest::newRow("control") << false << 1 << true;
        QTest::newRow("shift + control") << false << 2 << true;
        QTest::newRow("shift with flex") << true << 0 << true;
        QTest::newRow("shift without flex sends regardless") << false << 0 << false;
    }
    void test_pinWithoutPellamAddress() {
        QFETCH(bool, flex);
        QFETCH(int, keys);
        QFETCH(bool, refused);
        LiveRig rig;
        rig.setPellamCounts({0});
        rig.store.general.pellamFlexAddressing = flex;
        rig.store.currentPin = 0;
        // The order must match the numbers in the keys column.
        const KeyModifiers k[] = {kShift, kControl, kShiftControl};
        rig.live.testButtonDown(MouseButton::Left, k[keys]);
        if (!refused) {
            // Module address, pin and aspect are 0 here, so the address is 4 x 0 + 3 = 3.
            QVERIFY(rig.lastWriteIsPellam(3, 0, 0, 0));
            QVERIFY(rig.texts().empty());
            return;
        }
        QVERIFY(rig.port.writes().empty());
        QCOMPARE(rig.prompts.entries.size(), std::size_t(1));
        // Pins are counted from 0 in the store and from 1 in the message.
        QCOMPARE(rig.prompts.entries[0].text, std::string("You have no Pellam-address(es) assigned to Pin 1"));
        QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::Critical);
    }

    void test_altShowsOnlyTheHelp_data() {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("control");
        QTest::newRow("alt") << false << false;
        QTest::newRow("alt + shift") << true << false;
        QTest::newRow("alt + control + shift") << true << true;
    }
    // Alt takes precedence over shift and control: whatever else is held, the help appears once
    // and nothing is written.
    void test_altShowsOnlyTheHelp() {
        QFETCH(bool, shift);
        QFETCH(bool, control);
        LiveRig rig;
        rig.live.testButtonDown(MouseButton::Left, KeyModifiers{shift, control, true});
        QVERIFY(rig.port.writes().empty());
        QCOMPARE(rig.prompts.entries.size(), std::size_t(1));
        QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::None);
        QCOMPARE(rig.prompts.entries[0].text,
                 std::string("Test = Send Tarvex Set Aspect\r\n"
                             "Shift + Test = Send Legacy Pellam Set Aspect\r\n"
                             "Control + Test = Send Tarvex Set Aspect, use Address Map\r\n"
                             "Shift + Control + Test = Send Legacy Pellam Set Aspect, use Address Map\r\n"
                             "Alt + Test = Show this message"));
    }

    // Only the left button acts; control together with the middle button is ignored too.
    void test_otherButtonsDoNothing() {
        LiveRig rig;
        rig.live.testButtonDown(MouseButton::Right, kNone);
        rig.live.testButtonDown(MouseButton::Middle, kControl);
        QVERIFY(rig.port.writes().empty());
        QVERIFY(rig.texts().empty());
    }

    // The first 19 pins have 7 addresses each, so pin 19 starts at 19 x 7 = 133. That is above the
    // limit of 127 for both control forms, and each press gives its own message. With flex the
    // limit does not apply: 133 / 32 = 4 gives the address 4 x 4 + 3 = 19, and 133 % 32 = 5 is the
    // output.
    void test_addressIndexAbove127IsRefused() {
        LiveRig rig;
        rig.setPellamCounts({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1});
        rig.store.currentPin = 19;  // index 133
        QCOMPARE(int(rig.store.pellamAddressIndex[19]), 133);
        rig.live.testButtonDown(MouseButton::Left, kControl);
        rig.live.testButtonDown(MouseButton::Left, kShiftControl);
        QVERIFY(rig.port.writes().empty());
        const std::string refusal = "Only outputs 0 to 127 can be addressed; nothing was sent for output 133";
        QCOMPARE(rig.texts(), (std::vector<std::string>{refusal, refusal}));
        // With flex addressing the index travels split over the address byte.
        rig.store.general.pellamFlexAddressing = 1;
        rig.live.testButtonDown(MouseButton::Left, kShift);
        QVERIFY(rig.lastWriteIsPellam(4 * (133 / 32) + 3, 1, 133 % 32, 0));
    }

    // Buttons 0 to 3 send their own number as the aspect to the output in the text field. Button 4
    // alternates between 0 and 1 from a state of its own, so it starts with 0 even right after
    // aspect 3.
    void setAspectButtons() {
        LiveRig rig;
        rig.live.state().textTarvexSendAspectOutput = "12";
        for (int i = 0; i < 4; ++i) rig.live.setAspectButton(i);
        rig.live.setAspectButton(4);
        rig.live.setAspectButton(4);
        rig.live.setAspectButton(4);
        QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 1, 12, 0},
                                                         {0, 1, 12, 1},
                                                         {0, 1, 12, 2},
                                                         {0, 1, 12, 3},
                                                         {0, 1, 12, 0},
                                                         {0, 1, 12, 1},
                                                         {0, 1, 12, 0}}));
        // Cleared so that the next comparison sees the messages of buttons 5 and 6 alone.
        rig.requests.clear();
        rig.live.setAspectButton(5);
        rig.live.setAspectButton(6);
        std::vector<Payload> eight;
        // Button 5 sets outputs 0 to 7 to aspect 0 and button 6 sets them to 1, in ascending order
        // and regardless of the text field.
        for (int v = 0; v < 2; ++v)
            for (int o = 0; o < 8; ++o) eight.push_back({0, 1, o, v});
        QCOMPARE(rig.immediates(), eight);
    }

    void setAspectOutput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sent");  // -1: refused
        QTest::newRow("127") << "127" << 127;
        QTest::newRow("leading number") << "7 left" << 7;
        QTest::newRow("half to even") << "2.5" << 2;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("128 refused") << "128" << -1;
        QTest::newRow("-1 refused") << "-1" << -1;
    }
    // The text becomes a number first and is then checked against 0 to 127. A value outside is
    // refused rather than limited, unlike the PWM and servo fields, so no other output is switched
    // by accident.
    void setAspectOutput() {
        QFETCH(QString, text);
        QFETCH(int, sent);
        LiveRig rig;
        rig.live.state().textTarvexSendAspectOutput = text.toStdString();
        rig.live.setAspectButton(4);
        if (sent >= 0) {
            QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 1, sent, 0}}));
            // The toggle advances only after a message went out; a refusal must leave it at 0, or
            // the next press would skip an aspect.
            QCOMPARE(int(rig.live.state().toggleAspect), 1);
            return;
        }
        QVERIFY(rig.port.writes().empty());
        QCOMPARE(int(rig.live.state().toggleAspect), 0);  // nothing sent, nothing toggled
        QCOMPARE(rig.prompts.entries.size(), std::size_t(1));
        QCOMPARE(rig.prompts.entries[0].icon, PromptIcon::Exclamation);
        QVERIFY(rig.prompts.entries[0].text.ends_with(text.toStdString()));
    }

    // Without a ticked box the button sends nothing. The boxes are ticked in the order 3, 0 but
    // the messages go out in the order 0, 3, so the order follows the index.
    void matrix() {
        LiveRig rig;
        rig.live.setMatrixButton(7);
        QVERIFY(rig.port.writes().empty());
        rig.live.state().chkMatrix[3] = true;
        rig.live.state().chkMatrix[0] = true;
        rig.live.setMatrixButton(7);
        QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 1, 0, 7}, {0, 1, 3, 7}}));
    }

    void pwmLevel_limitsAndSends_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Payload>("sent");
        QTest::newRow("40 becomes 31") << "40" << false << "31" << Payload{0, 38, 3, 31};
        QTest::newRow("-3 becomes 0") << "-3" << false << "0" << Payload{0, 38, 3, 0};
        QTest::newRow("slow uses the dynamic form") << "12" << true << "12" << Payload{0, 54, 3, 12};
    }
    // The typed level is limited to 0 to 31, and the limited value then has to appear in four
    // places: the text field, the slider, the pin's stored configuration and the last byte sent.
    // The slow box changes the second byte from 38 to 54.
    void pwmLevel_limitsAndSends() {
        QFETCH(QString, typed);
        QFETCH(bool, slow);
        QFETCH(QString, shown);
        QFETCH(Payload, sent);
        LiveRig rig;
        rig.store.currentPin = 3;
        rig.live.state().textPwmLevel = typed.toStdString();
        rig.live.state().checkPwmSlow = slow;
        rig.live.pwmLevelButton();
        QCOMPARE(QString::fromStdString(rig.live.state().textPwmLevel), shown);
        QCOMPARE(rig.live.state().sliderPwm, sent[3]);
        QCOMPARE(int(rig.store.pins[3].pinConfigActive1), sent[3]);
        QCOMPARE(rig.immediates(), std::vector<Payload>{sent});
    }

    void servoPosition_limitsAndSends_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Payload>("sent");
        QTest::newRow("-70 becomes -64, byte 0") << "-70" << false << "-64" << Payload{0, 39, 2, 0};
        QTest::newRow("99 becomes 63") << "99" << false << "63" << Payload{0, 39, 2, 127};
        QTest::newRow("dynamic 10") << "10" << true << "10" << Payload{0, 55, 2, 74};
    }
    // Positions run from -64 to 63 and are sent and stored with 64 added, so -64 is byte 0, 10 is
    // 74 and 63 is 127. The slider keeps the signed value, which is why 64 is subtracted in its
    // comparison.
    void servoPosition_limitsAndSends() {
        QFETCH(QString, typed);
        QFETCH(bool, dynamic);
        QFETCH(QString, shown);
        QFETCH(Payload, sent);
        LiveRig rig;
        rig.store.currentPin = 2;
        rig.live.state().textPosition = typed.toStdString();
        rig.live.state().checkSrvDynamic = dynamic;
        rig.live.servoLevelButton();
        QCOMPARE(QString::fromStdString(rig.live.state().textPosition), shown);
        QCOMPARE(rig.live.state().sliderServo, sent[3] - 64);
        QCOMPARE(int(rig.store.pins[2].pinConfigActive1), sent[3]);
        QCOMPARE(rig.immediates(), std::vector<Payload>{sent});
    }

    // A slider also moves when the program sets it, and that must not reach the board. Without
    // focus the change still updates the text, the level and the pin; the servo position -5 is
    // stored as -5 + 64 = 59.
    void sliders_sendOnlyWhileFocused() {
        LiveRig rig;
        rig.store.currentPin = 1;
        rig.live.pwmSliderChanged(20);   // moved from the program
        rig.live.servoSliderChanged(-5);
        QVERIFY(rig.port.writes().empty());
        QCOMPARE(rig.live.state().textPwmLevel, std::string("20"));
        QCOMPARE(int(rig.live.state().pwmLevel), 20);
        QCOMPARE(rig.live.state().textPosition, std::string("-5"));
        QCOMPARE(int(rig.store.pins[1].pinConfigActive1), 59);

        // Of the PWM changes only 21 falls between gaining and losing focus, so 20 and 22 are
        // missing from the messages. The servo change to 6 is sent as 6 + 64 = 70, with 55 as the
        // second byte because the dynamic box is ticked.
        rig.live.pwmSliderFocus(true);
        rig.live.pwmSliderChanged(21);
        rig.live.pwmSliderFocus(false);
        rig.live.pwmSliderChanged(22);
        rig.live.servoSliderFocus(true);
        rig.live.state().checkSrvDynamic = true;
        rig.live.servoSliderChanged(6);
        QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 38, 1, 21}, {0, 55, 1, 70}}));
    }

    // The sliders have no focus, so moving them sends nothing but leaves 17 and -64 as the last
    // levels. The jumps send these with 38 and 39 although both boxes are ticked; -64 goes out as
    // byte 0.
    void jumps_useTheLastLevelsAndIgnoreTheDynamicBoxes() {
        LiveRig rig;
        rig.store.currentPin = 9;
        rig.live.state().checkPwmSlow = true;
        rig.live.state().checkSrvDynamic = true;
        rig.live.pwmSliderChanged(17);
        rig.live.servoSliderChanged(-64);
        rig.live.pwmJumpButton();
        rig.live.servoJumpButton();
        QCOMPARE(rig.immediates(), (std::vector<Payload>{{0, 38, 9, 17}, {0, 39, 9, 0}}));
    }

    // With the port closed, the level buttons and sliders stay quiet, so dragging a slider does
    // not raise a message at each step. A jump is handed to the link regardless, and the link
    // reports the missing port.
    void closedPort_levelControlsStaySilentJumpsLetTheLinkSaySo() {
        LiveRig rig;
        rig.port.close();
        rig.live.state().textPwmLevel = "5";
        rig.live.pwmLevelButton();
        rig.live.servoLevelButton();
        rig.live.pwmSliderFocus(true);
        rig.live.pwmSliderChanged(6);
        QVERIFY(rig.texts().empty());
        QCOMPARE(int(rig.live.state().pwmLevel), 6);  // the values are still taken
        rig.live.pwmJumpButton();
        QCOMPARE(rig.texts(), std::vector<std::string>{"Select communications port"});
    }
};

int runLiveControlTests(int argc, char** argv) {
    TstLiveControl t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_live_Control.moc"
