// The pin configuration pages, their live controls and the three edit
// dialogs, driven by their control names against the simulated board.

#include "FramePayload.h"
#include "SimulatedBoardPort.h"
#include "WindowFixture.h"
#include "dialogs/EditAspectDialog.h"
#include "dialogs/EditPinDialog.h"
#include "dialogs/EditStepDialog.h"
#include "pages/PinConfigPages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace tarvex;
using namespace tarvex::ui;
using Payload = std::vector<int>;
using Elements = std::array<uint8_t, kPinConfigElements>;

namespace {

// The real main window on the simulated board, with the board's bytes in reach.
struct Window : test::WindowFixture {
    ConfigurationStore& store() { return board().store; }
    // The cast fails when no simulated port is open, and qFatal then aborts the whole run, so
    // callers can use the returned line without a check.
    sim::SimulatedLine& line() {
        auto* port = dynamic_cast<sim::SimulatedBoardPort*>(board().link.port());
        if (!port) qFatal("the simulated board is not open");
        return port->line();
    }
    // Payloads of the board requests since the log was last cleared.
    std::vector<Payload> requests() { return test::requestPayloads(line().log()); }
};

// The main window as a dialog's host, noting the redraws it is asked for.
class RecordingHost final : public PageHost {
public:
    // Holds only a reference to the window, so the window must outlive this host. Each override
    // forwards to it, which makes a dialog act on the same store, prompts and job queue as the
    // real pages.
    explicit RecordingHost(PageHost& window) : m_window(window) {}
    BoardContext& board() override { return m_window.board(); }
    Prompts& prompts() override { return m_window.prompts(); }
    bool boardBusy() const override { return m_window.boardBusy(); }
    void requestOperation(OperationName op) override { m_window.requestOperation(op); }
    void runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after = {}) override {
        m_window.runBoardJob(std::move(job), std::move(after));
    }
    // Records the request before passing it on, so the window still redraws as usual. The list
    // keeps growing until a test clears it, and a test that wants the effect of one step must
    // clear it just before.
    void applyRefreshes(const RefreshList& list) override {
        applied.add(list);
        m_window.applyRefreshes(list);
    }
    RefreshList applied;

private:
    PageHost& m_window;
};

// The fixture for the page tests. The host is declared before the pages because the pages are
// built on its window, and members are destroyed in reverse, so the pages go first. Keep that
// order.
struct Rig {
    Window host;
    PinConfigPages pages{host.w()};

    // Searches the whole tree below the pages by object name. A missing name or a wrong type
    // aborts the run, which is why no caller tests the result for null.
    template <typename T = QWidget>
    T* find(const char* name) {
        T* w = pages.findChild<T*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }
    NumberField* numberField(const char* textName) {
        return qobject_cast<NumberField*>(find<QLineEdit>(textName)->parentWidget());
    }
    QString text(const char* name) { return find<QLineEdit>(name)->text(); }
    // Looks up the current pin again on each call, so after showPin it refers to the newly shown
    // pin.
    PinRecord& pin() { return host.board().store.pins[host.board().store.currentPin]; }

    // Writes the pin straight into the store and then has the page load it. A short list is filled
    // up with zeros: {2, 5} means type 2, element 1 at 5 and the other elements 0. The active
    // value is also reset to 0 unless it is given, so a second call does not inherit the first
    // one's value.
    void showPin(int pin, const Elements& config, int active1 = 0) {
        host.board().store.currentPin = uint8_t(pin);
        host.board().store.pins[std::size_t(pin)].pinConfig = config;
        host.board().store.pins[std::size_t(pin)].pinConfigActive1 = uint8_t(active1);
        pages.showConfigurationPage();
    }
    // Clicks the middle of the tab instead of setting the index, so the page sees a user's choice
    // even when the tab is already the current one.
    void chooseTab(int index) {
        QTabBar* bar = find<QTabWidget>("SSTabPCFG")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // Types into a box and leaves it with Enter, as a user does.
    void type(const char* name, const QString& text) {
        QLineEdit* e = find<QLineEdit>(name);
        // With the old text selected, the first key replaces it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    void clickArrow(const char* upDown, bool up) {
        // The two arrows are tool buttons named "up" and "down" inside the named widget, so the
        // outer name is needed to tell one pair from another.
        auto* arrow = find<QWidget>(upDown)->findChild<QToolButton*>(up ? "up" : "down");
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    // Toggles a check box rather than setting it, so the result depends on the state the page was
    // shown with. A disabled button ignores the call.
    void click(const char* name) { find<QAbstractButton>(name)->click(); }
    // Board requests run as jobs after the click returns. The log and the store can be compared
    // only once the host is idle, so callers check the result before they look at either.
    bool clickAndWait(const char* name) {
        click(name);
        return host.waitIdle();
    }
    bool boardBusy() { return host.w().boardBusy(); }
    void runBoardJob(std::function<void(BoardContext&)> job) {
        host.w().runBoardJob(std::move(job));
    }
};

// Runs a modal dialog and clicks its buttons in order once it is shown.
template <typename Dialog, typename... Args>
void runDialog(Dialog& dialog, std::initializer_list<const char*> buttons, Args... args) {
    std::vector<std::string> names(buttons.begin(), buttons.end());
    // Must be queued before run(), which blocks until the dialog closes. The zero timer fires in
    // the dialog's own event loop, and with the dialog as context it is dropped if the dialog is
    // destroyed first. The names are captured by value.
    QTimer::singleShot(0, &dialog, [&dialog, names] {
        for (const std::string& n : names) {
            auto* b = dialog.template findChild<QPushButton*>(QString::fromStdString(n));
            if (!b) qFatal("no button %s", n.c_str());
            b->click();
        }
        // Only a warning, but a useful one: a dialog that is still open here keeps run() from
        // returning, and this message tells why the test hangs.
        if (dialog.isVisible()) qWarning("dialog still open");
    });
    // Extra arguments go to the dialog's run(): the step dialog takes the step number, the pin and
    // aspect dialogs take nothing.
    dialog.run(args...);
}

}  // namespace

// Qt Test runs each private slot as a case and feeds it the rows of the slot with the same name
// plus _data. Each case builds its own Rig or Window, so no case may rely on store contents left
// by another.
class TestPinConfigPages : public QObject {
    Q_OBJECT
private slots:
    void captionsAndNames() {
        Rig rig;
        auto* tabs = rig.find<QTabWidget>("SSTabPCFG");
        QCOMPARE(tabs->count(), 4);
        QStringList captions;
        for (int i = 0; i < 4; ++i) captions << tabs->tabText(i);
        // The order matters beyond the captions: the other cases address the tabs by index, 0 for
        // Clear, 1 for Servo, 2 for PWM and 3 for Input.
        QCOMPARE(captions, (QStringList{"Clear", "Servo", "PWM", "Input"}));
        QCOMPARE(rig.find<QPushButton>("CommandPCFGGetParam(0)")->text(), QString("Get Pin Config"));
        QCOMPARE(rig.find<QPushButton>("CommandPCFGGetParam(1)")->text(), QString("Read Pin Config"));
        QCOMPARE(rig.find<QLabel>("LabelPCFGClear")->text(), QString("Pin is not configured"));
        QCOMPARE(rig.find<QCheckBox>("CheckPWMSlow")->text(), QString("       Slow"));
        QCOMPARE(rig.find<QCheckBox>("CheckSrvDynamic")->text(), QString("      Dynamic"));
        QCOMPARE(rig.find<QLabel>("LabelSrvHWCWarn")->text(), QString("Warning: Hardware Configuration Mismatch"));
        // Ties the parameter table to the page: each row must name an existing text box and an
        // existing arrow pair. A wrong name ends the run inside find() with the name in the
        // message.
        for (const PinParameterBox& b : pinParameterBoxes()) {
            QVERIFY(rig.find<QLineEdit>(b.control));
            QVERIFY(rig.find<QWidget>(b.upDown));
        }
        for (const char* n : {"OptionServoRange(4)", "OptionPWMDriveMode(1)", "OptionPWMAccelMode(1)"})
            QVERIFY(rig.find<QRadioButton>(n));
    }

    void visibility_followsDetailsAndExpertMode() {
        Rig rig;
        rig.pages.applyDetailView(true);
        // The pages are never shown in this case, so isVisible() would be false for all controls.
        // isHidden() reports what the page itself decided.
        QVERIFY(!rig.find("SSTabPCFG")->isHidden());
        QVERIFY(!rig.find("CommandPCFGSetParam(0)")->isHidden());
        QVERIFY(rig.find("CommandPCFGSetParam(1)")->isHidden());
        QVERIFY(rig.find("CommandPCFGGetParam(1)")->isHidden());
        // Changing the store alone is not expected to redraw anything. The new mode is looked at
        // after applyDetailView is called again.
        rig.host.store().expertMode = true;
        rig.pages.applyDetailView(true);
        QVERIFY(!rig.find("CommandPCFGGetParam(1)")->isHidden());
        // Expert mode is still on here, so this shows that switching the details off wins over it.
        rig.pages.applyDetailView(false);
        QVERIFY(rig.find("SSTabPCFG")->isHidden());
        QVERIFY(rig.find("CommandPCFGGetParam(0)")->isHidden());
        QVERIFY(rig.find("CommandPCFGSetParam(1)")->isHidden());
    }

    void pwmInvertedKept_thenServoDefaults_thenClear() {
        Rig rig;
        // Type 3 is the inverted form of PWM, so it opens the PWM tab with the box ticked. Element
        // 2 is 1, which selects drive mode 1, and element 3 supplies the 20 in the acceleration
        // box. The 9 in element 12 lies behind the elements the pages edit and serves as a marker.
        rig.showPin(3, {3, 10, 1, 20, 5, 25, 0, 0, 0, 0, 0, 0, 9}, 12);
        QCOMPARE(rig.find<QTabWidget>("SSTabPCFG")->currentIndex(), 2);
        QVERIFY(rig.find<QCheckBox>("CheckPWMInverted")->isChecked());
        QCOMPARE(rig.text("TextPWMAccel"), QString("20"));
        QVERIFY(rig.find<QRadioButton>("OptionPWMDriveMode(1)")->isChecked());
        // Choosing the tab that already fits the type must not load defaults. Otherwise the
        // inverted type 3 and the pin's values would be lost by a stray click.
        rig.chooseTab(2);
        QCOMPARE(rig.pin().pinConfig, (Elements{3, 10, 1, 20, 5, 25, 0, 0, 0, 0, 0, 0, 9}));
        rig.chooseTab(1);
        // Changing to another kind loads its defaults into elements 0 to 11 and leaves the marker
        // in element 12. Servo positions are stored with 64 added, so the stored 64 in element 1
        // and in the active value both show as 0.
        QCOMPARE(rig.pin().pinConfig, (Elements{1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0, 9}));
        QCOMPARE(int(rig.pin().pinConfigActive1), 64);
        QCOMPARE(rig.text("TextSrvFriction"), QString("58"));
        QCOMPARE(rig.text("TextSrvInitPos"), QString("0"));
        QCOMPARE(rig.text("TextPosition"), QString("0"));
        rig.chooseTab(0);
        QCOMPARE(rig.pin().pinConfig, (Elements{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}));
        QCOMPARE(rig.find<QTabWidget>("SSTabPCFG")->currentIndex(), 0);
        rig.chooseTab(3);
        // Input starts as type 5, the inverted form, with both delays at 4. This is why the invert
        // box is ticked without a click.
        QCOMPARE(rig.pin().pinConfig, (Elements{5, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 9}));
        QVERIFY(rig.find<QCheckBox>("CheckInputInvert")->isChecked());
        QVERIFY(rig.host.prompts.entries.empty());
    }

    void typeCheckBoxes_setTheType() {
        Rig rig;
        // Inversion is part of the type, not a separate flag: 2 and 3 are PWM, 4 and 5 are input,
        // and the odd number is the inverted one. One click therefore turns 2 into 3, and further
        // down 5 into 4.
        rig.showPin(0, {2});
        rig.click("CheckPWMInverted");
        QCOMPARE(int(rig.pin().pinConfig[0]), 3);
        rig.showPin(0, {5});
        rig.click("CheckInputInvert");
        QCOMPARE(int(rig.pin().pinConfig[0]), 4);
    }

    void inputOnDelayArrow_changesElement4Only() {
        Rig rig;
        // The two delays sit side by side, index 0 in element 3 and index 1 in element 4.
        // Different start values, 10 and 20, would reveal an arrow wired to the wrong box.
        rig.showPin(6, {4, 0, 0, 10, 20});
        QCOMPARE(rig.text("TextInputDelay(0)"), QString("10"));
        rig.clickArrow("UpDownInputDelay(1)", true);
        QCOMPARE(rig.text("TextInputDelay(1)"), QString("21"));
        QCOMPARE(rig.pin().pinConfig, (Elements{4, 0, 0, 10, 21}));
    }

    void typedLimits_andTheWiderArrows_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("upDown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("arrowed");  // stored after one step down
        // Typing and the arrows have different lower limits. Typed -70 is raised to -63, stored as
        // -63 + 64 = 1, yet one step down still reaches 0. The MaxSpd row is the exception: its
        // arrow stops at 1, the same limit as typing.
        QTest::newRow("BounceUp -70") << "TextBounceUp" << "UpDownBU" << "-70" << "-63" << 1 << 0;
        QTest::newRow("MaxAcc 0") << "TextSrvMaxAccel" << "UpDownMaxAccel" << "0" << "1" << 1 << 0;
        QTest::newRow("MaxSpd 0") << "TextSrvMaxSpd" << "UpDownMaxSpeed" << "0" << "1" << 1 << 1;
    }

    void typedLimits_andTheWiderArrows() {
        QFETCH(QString, box);
        QFETCH(QString, upDown);
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(int, arrowed);
        Rig rig;
        rig.showPin(2, {1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0});
        // The element number comes from the page's own table, so the rows need to name only the
        // controls.
        const int element = findPinParameterBox(box.toStdString())->element;
        rig.type(box.toUtf8().constData(), typed);
        QTEST(rig.text(box.toUtf8().constData()), "shown");
        QCOMPARE(int(rig.pin().pinConfig[std::size_t(element)]), stored);
        rig.clickArrow(upDown.toUtf8().constData(), false);
        QCOMPARE(int(rig.pin().pinConfig[std::size_t(element)]), arrowed);
        // A second step down must change nothing, which proves that the first one ended at the
        // limit and did not wrap below zero.
        rig.clickArrow(upDown.toUtf8().constData(), false);
        QCOMPARE(int(rig.pin().pinConfig[std::size_t(element)]), arrowed);
    }

    void servoFlags_rangeAboveFourShowsOff_andSuspendedStores40() {
        Rig rig;
        // The low three bits of element 2 hold the range. The 7 used here has no option button, so
        // the page falls back to option 0.
        rig.showPin(1, {1, 64, 7, 64, 127, 58, 127, 127, 64, 0, 64, 0});
        QVERIFY(rig.find<QRadioButton>("OptionServoRange(0)")->isChecked());
        QVERIFY(!rig.find<QCheckBox>("ChkSrvAutoSuspend")->isChecked());
        rig.click("ChkSrvSuspended");
        // The flags are rebuilt from the controls, not patched in the old byte. The range now
        // counts as 0, 8 is added and Suspended gives 32, so 7 becomes 0 + 8 + 32 = 40.
        QCOMPARE(int(rig.pin().pinConfig[2]), 40);
        rig.click("OptionServoRange(4)");
        // Choosing a range must keep the Suspended flag set by the click before, so 32 stays in
        // the sum.
        QCOMPARE(int(rig.pin().pinConfig[2]), 4 + 8 + 32);
    }

    void servoInitialised_shownThenClearedByAnyFlagEdit_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("stored");
        // Each row starts from 64 + 8 + 1 = 73. The 64 is the initialised flag, and it is absent
        // from all three results because the byte is built anew from the editable controls. The
        // range 1 survives unless the range itself is changed.
        QTest::newRow("range") << "OptionServoRange(2)" << 2 + 8;
        QTest::newRow("Auto Suspend") << "ChkSrvAutoSuspend" << 1 + 8 + 16;
        QTest::newRow("Suspended") << "ChkSrvSuspended" << 1 + 8 + 32;
    }

    void servoInitialised_shownThenClearedByAnyFlagEdit() {
        QFETCH(QString, control);
        Rig rig;
        rig.showPin(1, {1, 64, 64 + 8 + 1});
        auto* initialised = rig.find<QCheckBox>("ChkSrvInitialized");
        QVERIFY(initialised->isChecked());
        // The box only reports a state, so the user cannot tick it. It changes when another
        // control rewrites the byte.
        QVERIFY(!initialised->isEnabled());
        rig.click(control.toUtf8().constData());
        QTEST(int(rig.pin().pinConfig[2]), "stored");
        QVERIFY(!initialised->isChecked());
    }

    void pwmModes_storeElement2() {
        Rig rig;
        rig.showPin(0, {2, 0, 0});
        rig.click("OptionPWMAccelMode(1)");
        // Both modes share element 2: the acceleration mode adds 2 and the drive mode adds 1. The
        // second click must give 3, which shows that it leaves the first bit alone.
        QCOMPARE(int(rig.pin().pinConfig[2]), 2);
        rig.click("OptionPWMDriveMode(1)");
        QCOMPARE(int(rig.pin().pinConfig[2]), 3);
    }

    void hardwareWarning_followsTheDriverBoxesOfTheGroup_data() {
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("visible");
        // The pins are taken in groups of eight. Pin 12 belongs to group 12 / 8 = 1, whose driver
        // value is 2 in this case, while pins 7 and 16 lie just outside it on either side and
        // expect no warning.
        QTest::newRow("pin 12 servo") << 12 << 1 << "LabelSrvHWCWarn" << true;
        QTest::newRow("pin 12 input") << 12 << 4 << "LabelInpHWCWarn" << true;
        QTest::newRow("pin 7 servo") << 7 << 1 << "LabelSrvHWCWarn" << false;
        QTest::newRow("pin 16 input") << 16 << 5 << "LabelInpHWCWarn" << false;
    }

    void hardwareWarning_followsTheDriverBoxesOfTheGroup() {
        QFETCH(int, pin);
        QFETCH(int, type);
        QFETCH(QString, label);
        Rig rig;
        rig.host.store().general.hardwareConfig = {0, 2, 0, 0};  // source driver on pins 8..15
        rig.showPin(pin, {uint8_t(type)});
        QTEST(!rig.find(label.toUtf8().constData())->isHidden(), "visible");
        // The PWM page has no warning at all.
        rig.showPin(pin, {2});
        // Searches inside the PWM tab only, because the servo and input tabs do own labels with
        // this ending.
        QCOMPARE(rig.find<QTabWidget>("SSTabPCFG")->widget(2)->findChildren<QLabel*>(
                     QRegularExpression("HWCWarn")).size(), 0);
    }

    void unknownType_saysSoAndKeepsTheTab() {
        Rig rig;
        // Opens the PWM tab first, so that keeping the tab can be told apart from falling back to
        // the first one.
        rig.showPin(4, {2});
        rig.showPin(4, {6});
        QCOMPARE(rig.host.prompts.texts(), std::vector<std::string>{"Unknown configuration: 6"});
        QCOMPARE(rig.host.prompts.entries[0].icon, PromptIcon::None);
        QCOMPARE(rig.find<QTabWidget>("SSTabPCFG")->currentIndex(), 2);
        // The unknown type stays in the store as it was; showing the page must not replace it with
        // a type it knows.
        QCOMPARE(int(rig.pin().pinConfig[0]), 6);
    }

    void initialValues_storeWhileTypingInsideTheLimits() {
        Rig rig;
        rig.showPin(0, {2, 5});
        QLineEdit* e = rig.find<QLineEdit>("TextPWMInitLevel");
        e->selectAll();
        // A number inside the limits is stored with the key itself, before Enter or a change of
        // focus.
        QTest::keyClicks(e, "3");
        QCOMPARE(int(rig.pin().pinConfig[1]), 3);
        QTest::keyClicks(e, "9");  // 39: outside, not stored until committed
        QCOMPARE(int(rig.pin().pinConfig[1]), 3);
        QTest::keyClick(e, Qt::Key_Return);
        // Enter commits the 39 by limiting it to 31, and now box and store agree again.
        QCOMPARE(rig.text("TextPWMInitLevel"), QString("31"));
        QCOMPARE(int(rig.pin().pinConfig[1]), 31);
    }

    void setPinConfig_commitsAHalfTypedMaxSpdFirst() {
        Rig rig;
        rig.showPin(9, {1, 64, 8, 64, 127, 58, 100, 127, 64, 0, 64, 0}, 70);
        QLineEdit* e = rig.find<QLineEdit>("TextSrvMaxSpd");
        e->selectAll();
        QTest::keyClicks(e, "200");  // not left: only Commit all stores it
        rig.host.line().log().clear();
        // click() does not move the focus, so the box never learns that editing has ended. The
        // command has to commit open edits itself before it builds the request, or the board would
        // get the old 100.
        QVERIFY(rig.clickAndWait("CommandPCFGSetParam(0)"));
        QCOMPARE(rig.text("TextSrvMaxSpd"), QString("127"));
        // After the command number and the pin come the elements, but with the active value 70 in
        // place of the initial position 64 from element 1. The typed 200 arrives as 127.
        QCOMPARE(rig.host.requests(),
                 (std::vector<Payload>{{65, 9, 1, 70, 8, 64, 127, 58, 127, 127, 64, 0, 64, 0}}));
    }

    void writePinConfig_sendsThePermanentSet() {
        Rig rig;
        rig.showPin(10, {3, 7, 1, 28, 2, 30}, 12);
        rig.host.line().log().clear();
        QVERIFY(rig.clickAndWait("CommandPCFGSetParam(1)"));
        // The permanent set carries the initial value 7 from element 1, not the active 12. For PWM
        // only the first six elements are sent, where a servo sends twelve.
        QCOMPARE(rig.host.requests(), (std::vector<Payload>{{97, 10, 3, 7, 1, 28, 2, 30}}));
    }

    void readPinConfig_showsWhatTheBoardHolds() {
        Rig rig;
        // The board's active set, written first; then the store forgets it.
        rig.showPin(11, {1, 64, 8 + 2, 64, 100, 50, 90, 80, 70, 5, 60, 6}, 60);
        QVERIFY(rig.clickAndWait("CommandPCFGSetParam(0)"));
        // Clears the store's copy, so the servo tab and the values checked below can only have
        // come from the board.
        rig.showPin(11, {0});
        QVERIFY(rig.clickAndWait("CommandPCFGGetParam(0)"));
        QCOMPARE(rig.find<QTabWidget>("SSTabPCFG")->currentIndex(), 1);
        QCOMPARE(rig.text("TextSrvMaxSpd"), QString("90"));
        // The active position was written as 60, and 60 - 64 gives the -4 shown.
        QCOMPARE(rig.text("TextPosition"), QString("-4"));
        QVERIFY(rig.find<QRadioButton>("OptionServoRange(2)")->isChecked());
    }

    void pwmLevel_isLimitedSentAndKept() {
        Rig rig;
        rig.showPin(5, {2});
        // setText changes the box without any key being pressed, so the limit has to be applied
        // when the command is sent: 40 becomes 31 in the box, the slider, the request and the
        // store.
        rig.find<QLineEdit>("TextPWMLevel")->setText("40");
        rig.host.line().log().clear();
        QVERIFY(rig.clickAndWait("CommandPWMLevel"));
        QCOMPARE(rig.text("TextPWMLevel"), QString("31"));
        QCOMPARE(rig.find<QSlider>("SliderPWM")->value(), 31);
        QCOMPARE(rig.host.requests(), (std::vector<Payload>{{0, 38, 5, 31}}));
        QCOMPARE(int(rig.pin().pinConfigActive1), 31);
        // With Slow ticked the same level goes out under 54 instead of 38. The log is not cleared
        // in between, so the comparison below lists all three requests in order.
        rig.click("CheckPWMSlow");
        QVERIFY(rig.clickAndWait("CommandPWMLevel"));
        QVERIFY(rig.clickAndWait("CommandPWMJump"));  // always the direct form
        QCOMPARE(rig.host.requests(), (std::vector<Payload>{{0, 38, 5, 31}, {0, 54, 5, 31}, {0, 38, 5, 31}}));
    }

    // The live boxes are sent as numbers: typing keeps letters and fractions out.
    void liveBoxes_typingTakesWholeNumbersOnly() {
        Rig rig;
        rig.showPin(5, {2});
        auto* level = rig.find<QLineEdit>("TextPWMLevel");
        level->clear();
        // Real key presses are needed here, because setText would get past the filtering of typed
        // input. The x and the point are refused one by one and the 25 remains.
        QTest::keyClicks(level, "2x.5");
        QCOMPARE(level->text(), QString("25"));
        rig.host.line().log().clear();
        QVERIFY(rig.clickAndWait("CommandPWMLevel"));
        QCOMPARE(rig.host.requests(), (std::vector<Payload>{{0, 38, 5, 25}}));
    }

    void servoPosition_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Payload>("sent");
        // Positions are limited first and then sent with 64 added: -70 becomes -64 and goes out as
        // 0, while 10 goes out as 74. The Dynamic box changes the second number from 39 to 55.
        QTest::newRow("-70 becomes -64, sent as 0") << "-70" << false << "-64" << Payload{0, 39, 8, 0};
        QTest::newRow("dynamic 10") << "10" << true << "10" << Payload{0, 55, 8, 74};
    }

    void servoPosition() {
        QFETCH(QString, typed);
        QFETCH(bool, dynamic);
        QFETCH(Payload, sent);
        Rig rig;
        rig.showPin(8, {1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0}, 64);
        rig.find<QLineEdit>("TextPosition")->setText(typed);
        if (dynamic) rig.click("CheckSrvDynamic");
        rig.host.line().log().clear();
        QVERIFY(rig.clickAndWait("CommandSrvLevel"));
        QTEST(rig.text("TextPosition"), "shown");
        QCOMPARE(rig.host.requests(), std::vector<Payload>{sent});
        // The last number of the request is also what the store must keep as active, and taking 64
        // off again gives the slider's position.
        QCOMPARE(int(rig.pin().pinConfigActive1), sent[3]);
        QCOMPARE(rig.find<QSlider>("SliderServo")->value(), sent[3] - 64);
    }

    void sliders_sendOnlyWhileFocused() {
        Rig rig;
        // A widget can hold the keyboard focus only in an active window, so this case has to show
        // the pages and wait for activation.
        rig.pages.show();
        rig.pages.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.pages));
        rig.showPin(3, {1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0}, 64);
        auto* slider = rig.find<QSlider>("SliderServo");
        rig.host.line().log().clear();
        slider->setValue(20);  // moved without the focus: shown and kept, not sent
        QVERIFY(rig.host.waitIdle());
        QCOMPARE(rig.text("TextPosition"), QString("20"));
        QCOMPARE(int(rig.pin().pinConfigActive1), 84);
        QVERIFY(rig.host.requests().empty());
        slider->setFocus();
        QVERIFY(slider->hasFocus());
        // One key step moves the slider from 20 to 21, which is sent and kept as 21 + 64 = 85.
        QTest::keyClick(slider, Qt::Key_Right);
        QVERIFY(rig.host.waitIdle());
        QCOMPARE(rig.host.requests(), (std::vector<Payload>{{0, 39, 3, 85}}));
        QCOMPARE(int(rig.pin().pinConfigActive1), 85);
        // Showing the page moves the slider from the program: nothing is sent.
        rig.pages.showConfigurationPage();
        QVERIFY(rig.host.waitIdle());
        QCOMPARE(int(rig.host.requests().size()), 1);
    }

    void edits_whileAJobRuns_waitTheirTurn() {
        Rig rig;
        rig.showPin(1, {1, 64, 0, 64, 127, 58, 127, 127, 64, 0, 64, 0});
        std::atomic<bool> release{false};
        // Keeps the board busy until the flag is set, so that the edits below reliably fall within
        // a running job. The flag is captured by reference and must live until the job has ended,
        // which waitIdle makes sure of.
        rig.runBoardJob([&release](BoardContext&) {
            while (!release.load()) std::this_thread::yield();
        });
        QVERIFY(rig.boardBusy());
        rig.click("ChkSrvSuspended");
        rig.type("TextSrvMaxSpd", "50");
        QCOMPARE(int(rig.pin().pinConfig[2]), 0);  // the running job owns the store
        release.store(true);
        QVERIFY(rig.host.waitIdle());
        // Once the job has ended, both edits are carried out: Suspended gives 8 + 32 = 40 and the
        // typed speed lands in element 6.
        QCOMPARE(int(rig.pin().pinConfig[2]), 40);
        QCOMPARE(int(rig.pin().pinConfig[6]), 50);
    }

    void initialValuesTakeTheSliders() {
        Rig rig;
        rig.showPin(0, {2, 0}, 17);
        // The active value 17 has set the slider, and a click on the label copies that position
        // into the initial level, both box and element.
        QTest::mouseClick(rig.find<QLabel>("LabelPWMInitialLevel"), Qt::LeftButton);
        QCOMPARE(rig.text("TextPWMInitLevel"), QString("17"));
        QCOMPARE(int(rig.pin().pinConfig[1]), 17);
        rig.showPin(0, {1, 64}, 50);
        QTest::mouseDClick(rig.find<QLineEdit>("TextSrvInitPos"), Qt::LeftButton);
        // The servo box takes the position on a double click. The active 50 shows as 50 - 64 =
        // -14, but is stored as 50.
        QCOMPARE(rig.text("TextSrvInitPos"), QString("-14"));
        QCOMPARE(int(rig.pin().pinConfig[1]), 50);
    }

    // ---- the dialogs

    void editPin_pasteOfAMemberKeepsItsHead_andRefreshes() {
        Window window;
        RecordingHost host(window.w());
        ConfigurationStore& s = host.board().store;
        // A device pointer is a distance to the head pin, so pin 4 with -2 belongs to head 2. A
        // paste has to recompute it for the target: 2 - 7 = -5 for pin 7, and later 2 - 9 = -7 for
        // pin 9.
        s.pins[4].devicePointer = -2;
        s.pins[4].description = "member";
        s.currentPin = 4;
        EditPinDialog dialog(host);
        runDialog(dialog, {"CommandCopyPin"});
        QVERIFY(dialog.clipboard().hasData);
        s.currentPin = 7;
        // Drops what was recorded up to now, so that the comparison covers the paste alone. The
        // same dialog object is used again because it holds the clipboard.
        host.applied.clear();
        runDialog(dialog, {"CommandPastePin"});
        QCOMPARE(int(s.pins[7].devicePointer), -5);
        QCOMPARE(s.pins[7].description, std::string("member"));
        QCOMPARE(host.applied, (RefreshList{Refresh::AddressDisplays, Refresh::AspectGrid, Refresh::AspectDetails,
                                            Refresh::PinConfigPage}));
        s.currentPin = 9;  // the copy stays for later pastes
        runDialog(dialog, {"CommandPastePin"});
        QCOMPARE(int(s.pins[9].devicePointer), -7);
    }

    void editPin_pasteOntoAHeadDissolvesItsDevice() {
        Window window;
        RecordingHost host(window.w());
        ConfigurationStore& s = host.board().store;
        s.pins[20].deviceDescription = "Crossing";
        for (int m : {21, 22}) {
            // Makes pins 21 and 22 members of head 20 with the distances -1 and -2.
            s.pins[std::size_t(m)].devicePointer = int16_t(20 - m);
            s.pins[std::size_t(m)].deviceDescription = "x";
        }
        s.pins[3].description = "lamp";
        s.currentPin = 3;
        EditPinDialog dialog(host);
        runDialog(dialog, {"CommandCopyPin"});
        s.currentPin = 20;
        runDialog(dialog, {"CommandPastePin"});
        for (int m : {21, 22}) {
            // Once pin 20 is overwritten by a pin that heads no device, its members would point at
            // nothing useful. Their pointers go back to 0 and their device texts are emptied.
            QCOMPARE(int(s.pins[std::size_t(m)].devicePointer), 0);
            QVERIFY(s.pins[std::size_t(m)].deviceDescription.empty());
        }
        QCOMPARE(s.pins[20].description, std::string("lamp"));
        QVERIFY(s.pins[20].deviceDescription.empty());
    }

    void editPin_nothingToPaste_keepsTheDialogOpen() {
        Window window;
        RecordingHost host(window.w());
        host.board().store.pins[0].description = "kept";
        EditPinDialog dialog(host);
        bool openAfterPaste = false;
        // Written out instead of using runDialog, because the visibility has to be read between
        // the two clicks. Cancel then closes the dialog so that run() can return; until then the
        // locals captured by reference stay alive.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QPushButton*>("CommandPastePin")->click();
            openAfterPaste = dialog.isVisible();
            dialog.findChild<QPushButton*>("commandCancel")->click();
        });
        dialog.run();
        QVERIFY(openAfterPaste);
        QCOMPARE(window.prompts.texts(), std::vector<std::string>{"Nothing to Paste"});
        QCOMPARE(window.prompts.entries[0].icon, PromptIcon::None);
        QCOMPARE(host.board().store.pins[0].description, std::string("kept"));
    }

    void editPin_clearKeepsTheAddressCounts() {
        Window window;
        RecordingHost host(window.w());
        PinRecord& p = host.board().store.pins[5];
        p.description = "gone";
        p.aspectConfig = 3;
        p.aspects[0].steps[0].opcode = 9;
        p.pinConfig = {2, 3, 1, 28, 0, 31};
        // Three different counts, one of them 0, show that clearing keeps each value as it is and
        // does not set them all to a common default.
        p.dccAddressCount = 3;
        p.xdccAddressCount = 0;
        p.pellamAddressCount = 2;
        host.board().store.currentPin = 5;
        EditPinDialog dialog(host);
        runDialog(dialog, {"CommandClearPin"});
        QVERIFY(p.description.empty());
        QCOMPARE(int(p.aspectConfig), 0);
        QCOMPARE(int(p.aspects[0].steps[0].opcode), 0);
        QCOMPARE(p.pinConfig, Elements{});
        QCOMPARE(int(p.dccAddressCount), 3);
        QCOMPARE(int(p.xdccAddressCount), 0);
        QCOMPARE(int(p.pellamAddressCount), 2);
    }

    void editAspect_copyPasteAndCleanup() {
        Window window;
        RecordingHost host(window.w());
        ConfigurationStore& s = host.board().store;
        // The source aspect is never the target of an edit below, so this reference can serve as
        // the expected value later on.
        Aspect& a = s.pins[2].aspects[1];
        a.description = "Caution";
        a.steps[0] = {9, 0, 0, 5, 0, 0};
        a.steps[1] = {8, 1, 2, 5, 0, 0};
        a.steps[2] = {0, 0, 3, 4, 0, 0};  // empty, but with parameters left over
        a.steps[3] = {10, 0, 0, 1, 0, 0};
        s.currentPin = 2;
        s.currentAspect = 1;
        EditAspectDialog dialog(host);
        host.applied.clear();
        runDialog(dialog, {"CommandCopy"});
        s.currentPin = 6;
        s.currentAspect = 3;
        runDialog(dialog, {"CommandPaste"});
        // Paste copies the aspect whole, including the leftovers in the empty step; tidying is
        // left to the Clean button.
        QCOMPARE(s.pins[6].aspects[3], a);
        runDialog(dialog, {"CommandClean"});
        const Aspect& c = s.pins[6].aspects[3];
        QVERIFY(c.description.empty());
        QCOMPARE(c.steps[0], a.steps[0]);
        QCOMPARE(c.steps[1], a.steps[1]);
        // Cleaning keeps the steps up to the first one with opcode 0 and blanks everything from
        // there on. Step 3 is wiped too, although its opcode is 10.
        QCOMPARE(c.steps[2], AspectStep{});
        QCOMPARE(c.steps[3], AspectStep{});
        runDialog(dialog, {"CommandClear"});
        QCOMPARE(s.pins[6].aspects[3], Aspect{});
        // Collected over all four runs since the clear above, and still the expected list names
        // each of the two refreshes once.
        QCOMPARE(host.applied, (RefreshList{Refresh::AspectGrid, Refresh::AspectDetails}));
    }

    void editStep_insertAndDeleteWithinThreeSteps() {
        Window window;
        RecordingHost host(window.w());
        ConfigurationStore& s = host.board().store;
        PinRecord& p = s.pins[1];
        // With this value three steps take part in inserting and deleting. Step 3 is filled as
        // well, to show that nothing is shifted into or out of it.
        p.aspectConfig = 2;
        const AspectStep A{9, 0, 0, 1, 0, 0}, B{8, 0, 0, 2, 0, 0}, C{10, 0, 0, 3, 0, 0}, D{11, 0, 0, 4, 0, 0};
        auto& steps = p.aspects[0].steps;
        steps[0] = A, steps[1] = B, steps[2] = C, steps[3] = D;
        s.currentPin = 1;
        s.currentAspect = 0;
        EditStepDialog dialog(host);
        runDialog(dialog, {"commandInsert"}, 1);
        QCOMPARE(int(s.currentStep), 1);
        QCOMPARE(steps[0], A);
        QCOMPARE(steps[1], AspectStep{});
        // Inserting at 1 moves B to step 2 and pushes C out, since step 2 is the last one of the
        // shape.
        QCOMPARE(steps[2], B);
        QCOMPARE(steps[3], D);  // outside the shape
        // Puts back A, B, C, D for the delete, which then closes the gap from the right and leaves
        // step 2 empty instead of pulling D in.
        steps[1] = B, steps[2] = C;
        runDialog(dialog, {"commandDelete"}, 0);
        QCOMPARE(steps[0], B);
        QCOMPARE(steps[1], C);
        QCOMPARE(steps[2], AspectStep{});
        QCOMPARE(steps[3], D);
        runDialog(dialog, {"commandCancel"}, 2);
        QCOMPARE(steps[0], B);
    }
};

QTEST_MAIN(TestPinConfigPages)
#include "tst_PinConfigPages.moc"
