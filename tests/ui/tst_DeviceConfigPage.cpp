// The device configuration page bound to a board context over the simulated
// board. The host runs board jobs at once, so that a click's traffic can be
// read from the simulated line as soon as the click returns.

#include "BoardContext.h"
#include "FramePayload.h"
#include "CalculatorTools.h"
#include "DeviceConfigPage.h"
#include "InstructionTable.h"
#include "PageHost.h"
#include "PatternToolDialog.h"
#include "PinTransactions.h"
#include "StepEncoding.h"
#include "AddressAllocation.h"
#include "RecordingPrompts.h"
#include "SimulatedBoardPort.h"
#include "StepGrid.h"
#include "NumberField.h"
#include "TimeToolDialog.h"
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace tarvex;
using namespace tarvex::ui;

namespace {

// Opcodes of two step instructions. An opcode is the first value of an AspectStep; the last three
// are Par1, Par2 and Par3.
constexpr int kWait = 102;
constexpr int kSetServo = 39;

// Stands in for the main window behind the page. A click on the page calls one of the overrides,
// which works on this host's own context and simulated port in the calling thread, and then passes
// the refreshes recorded in the session back to the page.
struct TestHost : PageHost {
    FakeClock clock;
    test::RecordingPrompts recorded;
    Progress progress;
    // The order of the members matters: the context is built from references to the clock, the
    // prompts and the progress above it, and the port from the clock.
    BoardContext context{clock, recorded, progress};
    sim::SimulatedBoardPort port{clock};
    // Not owned. It is null while the page is being built, and applyRefreshes() then does nothing;
    // init() sets it as soon as the page exists.
    DeviceConfigPage* page = nullptr;

    TestHost() { context.link.setPort(&port); }

    // While busy, jobs wait in order for release(), as behind a running job.
    bool busy = false;
    std::vector<std::pair<std::function<void(BoardContext&)>, std::function<void()>>> queued;
    void release() {
        busy = false;
        auto jobs = std::move(queued);
        for (auto& [job, after] : jobs) runBoardJob(job, after);
    }

    ConfigurationStore& store() override { return context.store; }
    EventControlModel& events() override { return context.events; }
    BoardContext& board() override { return context; }
    Prompts& prompts() override { return recorded; }
    bool boardBusy() const override { return busy; }
    // The cast takes away the const that this method adds. It is well defined, since the hosts of
    // these tests are created as non-const objects.
    bool extendedAddressing() const override {
        return const_cast<TestHost*>(this)->context.link.state().extendedAddressing();
    }
    // Ticks the scheduler in the same call when it accepted the request, instead of leaving that
    // to a timer. Refreshes are applied in either case, since a refused request may find some
    // recorded earlier.
    void requestOperation(OperationName op) override {
        if (context.scheduler.request(op)) context.scheduler.tick();
        applyRecorded();
    }
    void runBoardJob(std::function<void(BoardContext&)> job, std::function<void()> after) override {
        if (busy) {
            queued.emplace_back(std::move(job), std::move(after));
            return;
        }
        // The order is job, follow-up, refreshes: the follow-up sees the job's result, and the
        // refreshes come last so that they also cover what the follow-up recorded.
        job(context);
        if (after) after();
        applyRecorded();
    }
    void runBackgroundJob(std::function<void(BoardContext&)> job, std::function<void()> after) override {
        runBoardJob(std::move(job), std::move(after));
    }
    void afterUserWork(std::function<void()> action) override {
        if (!busy) return action();
        queued.emplace_back([](BoardContext&) {}, std::move(action));
    }
    // Turns four kinds of refresh into calls on the page. The other kinds are passed over, since
    // they have no counterpart on the page under test.
    void applyRefreshes(const RefreshList& list) override {
        if (!page) return;
        for (Refresh r : list.items()) {
            switch (r) {
            case Refresh::AspectGrid: page->showPin(); break;
            case Refresh::AspectDetails: page->applyDetails(); break;
            case Refresh::AddressDisplays: page->refreshAddressDisplays(); break;
            case Refresh::DeviceList: page->refreshDeviceList(); break;
            default: break;
            }
        }
    }
    void applyRecorded() {
        // The list is copied and cleared before it is applied. Clearing afterwards would also wipe
        // out a refresh that the page records while it is being redrawn.
        const RefreshList list = context.session.refreshes;
        context.session.refreshes.clear();
        applyRefreshes(list);
    }
    sim::FrameLog& log() { return port.line().log(); }
};

// What the tool sent, decoded: a board request's payload, or a Pellam
// message as P, address, command, output, parameter.
std::vector<std::vector<int>> framesSince(const sim::FrameLog& log, std::size_t from) {
    // from is the number of records before the action under test, so the result holds just that
    // action's traffic. The board's replies are left out, and so are frames of kinds other than
    // the two handled here.
    std::vector<std::vector<int>> out;
    for (std::size_t i = from; i < log.records().size(); ++i) {
        const sim::FrameRecord& r = log.records()[i];
        if (r.direction != sim::Direction::FromTool) continue;
        if (r.kind == sim::FrameKind::Request) {
            out.push_back(test::requestPayload(r.bytes));
        } else if (r.kind == sim::FrameKind::Pellam) {
            // The leading 'P' keeps a Pellam message apart from a request that happens to hold the
            // same numbers.
            std::vector<int> p{'P'};
            for (int v : test::pellamFields(r.bytes)) p.push_back(v);
            out.push_back(p);
        }
    }
    return out;
}

// Runs check on the modal dialog named name as soon as it is open, then
// clicks its button named button.
void whenDialogOpens(QWidget* owner, const QString& name, const QString& button, std::function<void(QDialog*)> check) {
    // Call this before the click that opens the dialog: the zero timer then fires inside the
    // dialog's event loop, while the click has not yet returned. When no such dialog is visible by
    // then, check does not run and the caller's result variables keep their initial values, which
    // makes its comparisons fail. What check captures by reference must live until then.
    QTimer::singleShot(0, owner, [owner, name, button, check] {
        auto* dialog = owner->findChild<QDialog*>(name);
        if (!dialog || !dialog->isVisible()) return;
        check(dialog);
        if (auto* b = dialog->findChild<QPushButton*>(button)) QTest::mouseClick(b, Qt::LeftButton);
    });
}

}  // namespace

// Each test gets a fresh host and page. The usual path is to write a configuration straight into
// the store, have the page take it over with showPin() or by choosing a pin, act on the controls,
// and then look at the boxes, the store and the simulated line.
class TestDeviceConfigPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    // Declared after host and so destroyed before it, since the page was built with a reference to
    // the host.
    std::unique_ptr<DeviceConfigPage> page;

    template <typename T = QWidget>
    T* find(const QString& name) const {
        // Names a missing control in the log. QVERIFY cannot be used here, because it leaves the
        // function with a bare return and this one has a value to give back.
        T* w = page->findChild<T*>(name);
        if (!w) qWarning("no control %s", qPrintable(name));
        return w;
    }
    QLineEdit* box(const QString& name) const { return find<QLineEdit>(name); }
    ConfigurationStore& store() { return host->store(); }
    // A reference into the live store. Writing through it does not redraw anything, so tests that
    // set a step call showPin() afterwards.
    AspectStep& step(int pin, int aspect, int s) { return store().pins[pin].aspects[aspect].steps[s]; }

    // Typing into a box and pressing Enter commits it as leaving it does.
    void type(const QString& name, const QString& text) {
        // Selecting everything first makes the keys replace the old content. They are sent one by
        // one, so checks made at each keystroke run as they do for a user, which setText() would
        // skip.
        QLineEdit* e = box(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // A check box takes clicks on its indicator and caption only.
    void clickCheckBox(const QString& name) {
        auto* c = find<QCheckBox>(name);
        // A point 6 pixels from the left edge at half height lies on the indicator; the middle of
        // a wide check box may lie beyond its caption.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    }
    // Takes the number as shown, counted from 1: selectPin(5) makes currentPin 4.
    void selectPin(int shownPin) { type("TextPAspOutput", QString::number(shownPin)); }

private slots:
    void init() {
        host = std::make_unique<TestHost>();
        page = std::make_unique<DeviceConfigPage>(*host);
        host->page = page.get();
        page->resize(1300, 620);
        page->show();
        // Many tests ask isVisible(), which is true only for controls whose page is itself shown.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    // A message that the test did not look for (and then clear) fails it.
    void cleanup() {
        // The text is fetched while the host still exists, and the check comes last: a failing
        // QVERIFY returns at once and would leave the page and the host standing. The page goes
        // first because it refers to the host.
        const std::string left = host->recorded.joined();
        page.reset();
        host.reset();
        QVERIFY2(left.empty(), ("not expected: " + left).c_str());
    }

    // Pins are shown from 1 and stored from 0, so "40" is limited to 32 and stored as 31. Letters
    // leave nothing to read as a number and end up at the lowest pin.
    void pinBox_limitsToTheShownRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pin");
        QTest::newRow("0 -> 1") << "0" << "1" << 0;
        QTest::newRow("40 -> 32") << "40" << "32" << 31;
        QTest::newRow("abc -> 1") << "abc" << "1" << 0;
        QTest::newRow("12") << "12" << "12" << 11;
    }
    void pinBox_limitsToTheShownRange() {
        QFETCH(QString, typed);
        // Only pin 11 has a description, so the description box shows whether the page really
        // moved: "Eleven" for the typed 12, empty for the other rows.
        store().pins[11].description = "Eleven";
        type("TextPAspOutput", typed);
        QTEST(box("TextPAspOutput")->text(), "shown");
        QTEST(int(store().currentPin), "pin");
        QCOMPARE(box("TextPAspDesc")->text(), store().currentPin == 11 ? QString("Eleven") : QString());
    }

    // An arrow moves to the next pin or aspect; what was typed in a step
    // box still goes to the step it was typed for.
    void spinner_commitsThePendingStepEditsOfTheOldRowsFirst_data() {
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("aspect");
        QTest::newRow("pin") << "UpDownPAspOutput" << 1 << 0;
        QTest::newRow("aspect") << "UpDownPAspAspect" << 0 << 1;
    }
    void spinner_commitsThePendingStepEditsOfTheOldRowsFirst() {
        QFETCH(QString, spinner);
        // A pin needs a shape with steps before it has rows to type in; this one has four aspects
        // of nine steps.
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 0) = AspectStep{kWait, 0, 0, 0, 0, 0};
        page->showPin();
        box("TextPAspPar2(0)")->selectAll();
        QTest::keyClicks(box("TextPAspPar2(0)"), "12");  // typed, not yet committed
        // No Return was pressed in the Par2 box, so the page itself has to store the 12 for pin 0,
        // aspect 0 before it changes the current pin or aspect. Changing first would put it into
        // the wrong step.
        QTest::mouseClick(find(spinner)->findChild<QToolButton*>("up"), Qt::LeftButton);
        QTEST(int(store().currentPin), "pin");
        QTEST(int(store().currentAspect), "aspect");
        QCOMPARE(int(step(0, 0, 0).par2), 12);
        QCOMPARE(box("TextPAspPar2(0)")->text(), QString("0"));  // the new row's own step
    }

    // The pin's and the aspect's descriptions are two texts of their own.
    void description_typedIsStoredWhereItBelongs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pinText");
        QTest::addColumn<QString>("aspectText");
        QTest::newRow("pin") << "TextPAspDesc" << "Yard" << "Old";
        QTest::newRow("aspect") << "TextPAspAspDesc" << "Pin" << "Yard";
    }
    void description_typedIsStoredWhereItBelongs() {
        QFETCH(QString, name);
        store().pins[4].aspectConfig = kAspectConfig12x3;
        store().pins[4].description = "Pin";
        store().pins[4].aspects[2].description = "Old";
        selectPin(5);
        type("TextPAspAspect", "2");
        // There is no Return after the typing: the text must be in the store after the last
        // keystroke already. The neighbours, aspect 1 and pin 3, are checked for staying empty.
        box(name)->clear();
        QTest::keyClicks(box(name), "Yard");
        QTEST(QString::fromStdString(store().pins[4].description), "pinText");
        QTEST(QString::fromStdString(store().pins[4].aspects[2].description), "aspectText");
        QCOMPARE(QString::fromStdString(store().pins[4].aspects[1].description), QString());
        QCOMPARE(QString::fromStdString(store().pins[3].description), QString());
    }

    void twelveToFour_limitsTheBoxButKeepsShowingTheAspect() {
        store().pins[0].aspectConfig = kAspectConfig12x3;
        // Aspect 7 exists in the shape of twelve aspects but not in the one of four, where 3 is
        // the highest.
        store().currentAspect = 7;
        step(0, 7, 0) = AspectStep{kWait, 0, 0, 0, 5, 1};
        page->showPin();
        clickCheckBox("CheckPAspShowDetails");  // the rows are the details
        QCOMPARE(box("TextPAspAspect")->text(), QString("7"));
        // Twelve aspects have three steps each, so rows 0 to 2 are in use and row 3 is hidden.
        // After the change to four aspects all nine rows, up to row 8, are visible.
        QVERIFY(!box("TextPAspPar2(3)")->isVisible());
        QTest::mouseClick(find<QRadioButton>("OptionPAspConf(1)"), Qt::LeftButton);
        QCOMPARE(int(store().pins[0].aspectConfig), int(kAspectConfig4x9));
        QCOMPARE(box("TextPAspAspect")->text(), QString("3"));
        // The box is limited to 3, but the current aspect stays 7 and the rows still show its Par2
        // of 5. An edit made now would therefore still concern aspect 7, until the box is
        // committed.
        QCOMPARE(int(store().currentAspect), 7);
        QCOMPARE(box("TextPAspPar2(0)")->text(), QString("5"));
        QVERIFY(box("TextPAspPar2(8)")->isVisible());
        // Committing the box moves to aspect 3.
        type("TextPAspAspect", "3");
        QCOMPARE(int(store().currentAspect), 3);
        QCOMPARE(box("TextPAspPar2(0)")->text(), QString("0"));
    }

    void storedShapeFive_showsZeroAndIsStoredBackAsZero() {
        // 5 is none of the three shapes on offer. Merely showing the pin checks option 0 and
        // writes 0 back into the store, without a click; with that shape the aspect box, the step
        // rows and the Test button are hidden.
        store().pins[2].aspectConfig = 5;
        selectPin(3);
        QVERIFY(find<QRadioButton>("OptionPAspConf(0)")->isChecked());
        QCOMPARE(int(store().pins[2].aspectConfig), 0);
        QVERIFY(!box("TextPAspAspect")->isVisible());
        QVERIFY(!find("ComboPAspInst(0)")->isVisible());
        QVERIFY(!find("CommandPAspTestAspect")->isVisible());
    }

    // A count box is hidden when the count is exactly 1 and details are off. A count of 0 is as
    // unusual as 2 and stays visible.
    void countBoxes_hiddenAtExactlyOne_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("visible");
        QTest::newRow("1") << 1 << false << false;
        QTest::newRow("0") << 0 << false << true;
        QTest::newRow("2") << 2 << false << true;
        QTest::newRow("1 with details") << 1 << true << true;
    }
    void countBoxes_hiddenAtExactlyOne() {
        QFETCH(int, count);
        QFETCH(bool, details);
        store().pins[4].pellamAddressCount = uint8_t(count);
        if (details) clickCheckBox("CheckPAspShowDetails");
        // The pin is chosen last, because showing it is what applies the count written to the
        // store. The DCC count keeps its default here, so that box appears only with details.
        selectPin(5);
        QTEST(box("TextPaspPellamn")->isVisible(), "visible");
        QCOMPARE(find("UpDownPaspPellamn")->isVisible(), box("TextPaspPellamn")->isVisible());
        QCOMPARE(box("TextPaspDCCn")->isVisible(), details);
        QTEST(find("LabelPASPAdrCnt")->isVisible(), "visible");
    }

    void showDetails_showsTheExpertButtonsOnlyInExpertMode_data() {
        QTest::addColumn<bool>("expert");
        QTest::newRow("not expert") << false;
        QTest::newRow("expert") << true;
    }
    void showDetails_showsTheExpertButtonsOnlyInExpertMode() {
        QFETCH(bool, expert);
        store().expertMode = expert;
        store().pins[0].aspectConfig = kAspectConfig4x9;
        // Expert mode was changed directly in the store; the page takes it over when it shows the
        // pin.
        page->showPin();
        QVERIFY(!find("FrameAspdetails")->isVisible());
        QVERIFY(!find("CommandPAspWriteAspect")->isVisible());
        clickCheckBox("CheckPAspShowDetails");
        QVERIFY(find("FrameAspdetails")->isVisible());
        QVERIFY(find("PinConfigContainer")->isVisible());
        QVERIFY(find("CommandPAspWriteAspect")->isVisible());
        QVERIFY(find("LabelPAspHStep")->isVisible());
        // Details alone are enough for writing one aspect, while reading and writing the whole pin
        // also need expert mode.
        QCOMPARE(find("CommandPAspReadPin")->isVisible(), expert);
        QCOMPARE(find("CommandPAspWritePin")->isVisible(), expert);
        // Shape "0" hides "Write Single" even with details.
        QTest::mouseClick(find<QRadioButton>("OptionPAspConf(0)"), Qt::LeftButton);
        QVERIFY(!find("CommandPAspWriteAspect")->isVisible());
    }

    void referralToAMember_showsReferralIsNoDevice() {
        // Device pointers are relative to the pin that holds them: 3 - 1 = 2, and 2 + 3 = 5. The
        // page follows one step only and finds another member there, so it shows the notice and
        // not "Signal".
        store().pins[3].devicePointer = -1;  // to pin 2 ...
        store().pins[2].devicePointer = 3;   // ... which points on to pin 5
        store().pins[5].deviceDescription = "Signal";
        selectPin(4);
        QCOMPARE(box("TextDevicePin")->text(), QString("3"));
        QCOMPARE(box("TextDeviceDescription")->text(), QString("<Referral is no Device !>"));
        QVERIFY(!box("TextDeviceDescription")->isEnabled());
    }

    void initialAspect_minusFiveStoresNone() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        // The store holds the initial aspect plus one, so that 0 can mean none: 3 is shown as 2.
        // The typed -5 is limited to -1 and stored as 0.
        store().pins[0].initAspect = 3;
        page->showPin();
        QCOMPARE(box("TextPAspInit")->text(), QString("2"));
        type("TextPAspInit", "-5");
        QCOMPARE(box("TextPAspInit")->text(), QString("-1"));
        QCOMPARE(int(store().pins[0].initAspect), 0);
    }

    void choosingWait_overSetServo_clearsGreysAndHidesFade() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        // 84 is 64 + 20, and the Par1 box shows just the 20. Offset, Par1 and the fade must all be
        // gone once "Wait" is chosen, since the step is compared as a whole.
        step(0, 0, 0) = AspectStep{kSetServo, 1, 2, 84, 0, 0};
        page->showPin();
        clickCheckBox("CheckPAspShowDetails");  // the rows are the details
        QCOMPARE(box("TextPAspPar1(0)")->text(), QString("20"));
        QVERIFY(find("CheckPAspFade(0)")->isVisible());
        auto* combo = find<QComboBox>("ComboPAspInst(0)");
        const int wait = combo->findText("Wait");
        combo->setCurrentIndex(wait);
        // Qt sends activated for a user's choice only, not for setCurrentIndex(), so the test
        // sends it itself.
        emit combo->activated(wait);
        QCOMPARE(step(0, 0, 0), (AspectStep{kWait, 0, 0, 0, 0, 0}));
        QCOMPARE(box("TextPAspOffset(0)")->text(), QString("0"));
        QCOMPARE(box("TextPAspPar1(0)")->text(), QString("0"));
        // Greyed means that the box takes the button colour as its background. Par2, which "Wait"
        // uses for its time, must keep a different one.
        const QPalette p = box("TextPAspPar1(0)")->palette();
        QCOMPARE(p.color(QPalette::Base), page->palette().color(QPalette::Button));
        QVERIFY(box("TextPAspPar2(0)")->palette().color(QPalette::Base) != page->palette().color(QPalette::Button));
        QVERIFY(!find("CheckPAspFade(0)")->isVisible());
        QVERIFY(!find<QCheckBox>("CheckPAspFade(0)")->isChecked());
        QCOMPARE(find<QLabel>("LabelPAspHFade")->text(), QString());
        QCOMPARE(find<QLabel>("LabelPASpHParam2")->text(), QString("Time"));
    }

    // The same 99 is typed for three instructions. "Jump" cuts it to 8, the last of nine steps;
    // "MXpulse" cuts it to 31; "SendSerial 2" takes it as it is. Both the box and the store must
    // end up with the limited value.
    void par2Limit_followsTheInstruction_data() {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Jump") << kOpcodeJump << "8";
        QTest::newRow("SendSerial 2") << kOpcodeSendSerial2 << "99";
        QTest::newRow("MXpulse") << kOpcodeMxPulse << "31";
    }
    void par2Limit_followsTheInstruction() {
        QFETCH(int, opcode);
        QFETCH(QString, shown);
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 4).opcode = uint8_t(opcode);
        page->showPin();
        type("TextPAspPar2(4)", "99");
        QCOMPARE(box("TextPAspPar2(4)")->text(), shown);
        QCOMPARE(QString::number(step(0, 0, 4).par2), shown);
    }

    void patternTool_opensWithTheBitsOfPar1() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        // 37 is 32 + 4 + 1. The 1 and the 4 check outputs 0 and 2, and the 32 appears as
        // chkAllDark and not as an output. This instruction has three outputs, so the first three
        // boxes are enabled and the other four are not.
        step(0, 0, 1) = AspectStep{13, 0, 0, 37, 0, 0};  // "Multibit 3"
        page->showPin();
        QString checked, enabled;
        whenDialogOpens(page.get(), "dlgTarvexCalcPattern", "OKButton", [&](QDialog* d) {
            for (int k = 0; k < 7; ++k) {
                auto* c = d->findChild<QCheckBox*>(QString("chkUitgang(%1)").arg(k));
                checked += c->isChecked() ? '1' : '0';
                enabled += c->isEnabled() ? '1' : '0';
            }
            // Appended after the seven outputs, so the expected text reads as 1010000 for the
            // outputs, then 1 for chkAllDark and 0 for chkNoDark.
            checked += d->findChild<QCheckBox*>("chkAllDark")->isChecked() ? '1' : '0';
            checked += d->findChild<QCheckBox*>("chkNoDark")->isChecked() ? '1' : '0';
        });
        QTest::mouseDClick(box("TextPAspPar1(1)"), Qt::LeftButton);
        QCOMPARE(checked, QString("101000010"));
        QCOMPARE(enabled, QString("1110000"));
        QCOMPARE(box("TextPAspPar1(1)")->text(), QString("37"));
        QCOMPARE(int(step(0, 0, 1).par1), 37);
        QVERIFY(page->stepGrid()->patternTool()->isHidden());
    }

    void patternTool_cancelGivesTheOpeningValueBack() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 0) = AspectStep{14, 0, 0, 5, 0, 0};  // "Multibit 4"
        page->showPin();
        QString during;
        whenDialogOpens(page.get(), "dlgTarvexCalcPattern", "CancelButton", [&](QDialog* d) {
            // Output 1 is worth 2, so 5 becomes 7 in the tool's own box at once. Cancel then has
            // something to take back, in the page's box and in the store.
            QTest::mouseClick(d->findChild<QCheckBox*>("chkUitgang(1)"), Qt::LeftButton);
            during = d->findChild<QLineEdit*>("txtParameter")->text();
        });
        QTest::mouseDClick(box("TextPAspPar1(0)"), Qt::LeftButton);
        QCOMPARE(during, QString("7"));
        QCOMPARE(box("TextPAspPar1(0)")->text(), QString("5"));
        QCOMPARE(int(step(0, 0, 0).par1), 5);
    }

    void eventMapTool_decodesPar1_data() {
        QTest::addColumn<int>("par1");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("result");
        // 45 is 2 * 16 + 13: option 2, with inputs 0, 2 and 3 (1 + 4 + 8), and it comes back
        // unchanged. 2 and 70 both open with input 2 alone, under options 1 and 5, so pressing OK
        // gives 1 * 16 + 4 = 20 and 5 * 16 + 4 = 84.
        QTest::newRow("2") << 2 << "0010" << 1 << 20;
        QTest::newRow("70") << 70 << "0010" << 5 << 84;
        QTest::newRow("45") << 45 << "1011" << 2 << 45;
    }
    void eventMapTool_decodesPar1() {
        QFETCH(int, par1);
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 2) = AspectStep{16, 0, 0, uint8_t(par1), 0, 0};
        page->showPin();
        QString inputs;
        int option = -1;
        whenDialogOpens(page.get(), "dlgTarvexCalcEventPattern", "OKButton", [&](QDialog* d) {
            for (int k = 0; k < 4; ++k)
                inputs += d->findChild<QCheckBox*>(QString("chkEvent(%1)").arg(k))->isChecked() ? '1' : '0';
            // Options 0 and 4 are not among those looked up. The -1 stays when none of the six is
            // checked, which matches no row.
            for (int o : {1, 2, 3, 5, 6, 7})
                if (d->findChild<QRadioButton*>(QString("optEvent(%1)").arg(o))->isChecked()) option = o;
        });
        QTest::mouseDClick(box("TextPAspPar1(2)"), Qt::LeftButton);
        QTEST(inputs, "inputs");
        QTEST(option, "option");
        QFETCH(int, result);
        QCOMPARE(box("TextPAspPar1(2)")->text(), QString::number(result));
        QCOMPARE(int(step(0, 0, 2).par1), result);
    }

    void helpTool_notAvailableOnPar1OfWait() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 0).opcode = kWait;
        page->showPin();
        // "Wait" has no use for Par1, so the double-click is answered with a message and the tool
        // is not even created. The message is cleared because cleanup() fails a test that leaves
        // one behind.
        QTest::mouseDClick(box("TextPAspPar1(0)"), Qt::LeftButton);
        QCOMPARE(host->recorded.texts(),
                 std::vector<std::string>{"Help tool not available for this box with the selected command"});
        host->recorded.clear();
        QVERIFY(!page->findChild<QDialog*>("dlgTarvexCalcPattern"));
    }

    void timeTool_maximaPerBaseAndTheResultInTheRow() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 0) = AspectStep{kWait, 0, 0, 0, 10, 0};
        page->showPin();
        QStringList maxima;
        QString limitedHigh, limitedLow;
        whenDialogOpens(page.get(), "dlgCT", "OKButton", [&](QDialog* d) {
            auto* maxLabel = d->findChild<QLabel*>("LabelCTMaxTimeValue");
            auto* up = d->findChild<QWidget*>("UpDownCTBase")->findChild<QToolButton*>("up");
            // The slider ends at 63, and a unit is 0.02 s at base 0 and eight times longer with
            // each base: 63 * 0.02 = 1.26 s, then 10.08 s, 80.64 s and 645.12 s, which is
            // 10:45.12.
            maxima << maxLabel->text();
            for (int b = 1; b <= 3; ++b) {
                QTest::mouseClick(up, Qt::LeftButton);
                maxima << maxLabel->text();
            }
            auto* base = d->findChild<QLineEdit*>("TextCTBase");
            // setText() alone does not commit; the Return does, and the base is then limited to
            // 0..3 from either side.
            base->setText("7");
            QTest::keyClick(base, Qt::Key_Return);
            limitedHigh = base->text();
            base->setText("-2");
            QTest::keyClick(base, Qt::Key_Return);
            limitedLow = base->text();
            base->setText("3");
            QTest::keyClick(base, Qt::Key_Return);
            // 63 at base 3 is the longest time there is. OK has to carry both numbers back, into
            // Par2 and Par3 of the row, and its time label has to follow.
            d->findChild<QSlider*>("SliderCTTime")->setValue(63);
        });
        QTest::mouseDClick(find("LabelPAspTime(0)"), Qt::LeftButton);
        QCOMPARE(maxima, (QStringList{"00:01.26", "00:10.08", "01:20.64", "10:45.12"}));
        QCOMPARE(limitedHigh, QString("3"));
        QCOMPARE(limitedLow, QString("0"));
        QCOMPARE(find<QLabel>("LabelPAspTime(0)")->text(), QString("10:45.12"));
        QCOMPARE(box("TextPAspPar2(0)")->text(), QString("63"));
        QCOMPARE(box("TextPAspPar3(0)")->text(), QString("3"));
        QCOMPARE(step(0, 0, 0), (AspectStep{kWait, 0, 0, 0, 63, 3}));
    }

    void timeTool_cancelPutsBackWhatItWasGiven() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        // 10 units at base 1 are 10 * 0.16 = 1.60 s. The slider is moved to 40 first, so that
        // Cancel really has to restore both the step and the label.
        step(0, 0, 0) = AspectStep{kWait, 0, 0, 0, 10, 1};
        page->showPin();
        whenDialogOpens(page.get(), "dlgCT", "CancelButton",
                        [&](QDialog* d) { d->findChild<QSlider*>("SliderCTTime")->setValue(40); });
        QTest::mouseDClick(box("TextPAspPar2(0)"), Qt::LeftButton);
        QCOMPARE(step(0, 0, 0), (AspectStep{kWait, 0, 0, 0, 10, 1}));
        QCOMPARE(find<QLabel>("LabelPAspTime(0)")->text(), QString("00:01.60"));
    }

    void testButton_modifiersChooseTheMessage_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QVariantList>("frame");  // empty: nothing sent
        QTest::addColumn<bool>("help");
        const auto list = [](std::initializer_list<int> v) {
            QVariantList l;
            for (int x : v) l << x;
            return l;
        };
        // Pin 4 (shown 5), aspect 2; its address-map output is 3; module address 0.
        QTest::newRow("none") << int(Qt::NoModifier) << list({0, 0, 4, 2}) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << list({'P', 3, 0, 4, 2}) << false;
        QTest::newRow("control") << int(Qt::ControlModifier) << list({0, 1, 3, 2}) << false;
        QTest::newRow("shift + control") << int(Qt::ShiftModifier | Qt::ControlModifier) << list({'P', 3, 1, 3, 2})
                                         << false;
        QTest::newRow("alt") << int(Qt::AltModifier) << QVariantList{} << true;
        QTest::newRow("alt + shift") << int(Qt::AltModifier | Qt::ShiftModifier) << QVariantList{} << true;
    }
    void testButton_modifiersChooseTheMessage() {
        QFETCH(int, modifiers);
        QFETCH(QVariantList, frame);
        QFETCH(bool, help);
        // With no address for pin 1, the pins before pin 4 take three outputs and not four, so the
        // mapped output 3 can be told from the pin number 4. The indexes are derived data and must
        // be recomputed after a direct change of a count.
        store().pins[1].pellamAddressCount = 0;
        recomputeAddressIndexes(store());
        store().pins[4].aspectConfig = kAspectConfig4x9;
        selectPin(5);
        type("TextPAspAspect", "2");
        // Taken after the pin and aspect are chosen, so that whatever this set-up sent does not
        // count as the button's traffic.
        const std::size_t mark = host->log().records().size();
        auto* test = find<QPushButton>("CommandPAspTestAspect");
        QTest::mousePress(test, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        QTest::mouseRelease(test, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        std::vector<std::vector<int>> expected;
        if (!frame.isEmpty()) {
            expected.emplace_back();
            for (const QVariant& v : frame) expected.back().push_back(v.toInt());
        }
        QCOMPARE(framesSince(host->log(), mark), expected);
        QCOMPARE(host->recorded.entries.size(), std::size_t(help ? 1 : 0));
        if (help) QVERIFY(host->recorded.texts()[0].rfind("Test = Send Tarvex Set Aspect", 0) == 0);
        host->recorded.clear();
    }

    void testButton_rightButtonDoesNothing() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        page->showPin();
        const std::size_t mark = host->log().records().size();
        // Alt is held because with the left button it would bring up the help: neither the help
        // nor a message may come from the right button.
        QTest::mousePress(find("CommandPAspTestAspect"), Qt::RightButton, Qt::AltModifier);
        QTest::mouseRelease(find("CommandPAspTestAspect"), Qt::RightButton, Qt::AltModifier);
        QCOMPARE(host->log().records().size(), mark);
        QVERIFY(host->recorded.entries.empty());
    }

    void writeSingle_sendsTheStepsOfTheCurrentAspect() {
        store().pins[2].aspectConfig = kAspectConfig12x3;
        store().pins[2].aspects[5].steps[1] = AspectStep{kWait, 0, 0, 0, 9, 2};
        clickCheckBox("CheckPAspShowDetails");
        selectPin(3);
        type("TextPAspAspect", "5");
        const std::size_t mark = host->log().records().size();
        QTest::mouseClick(find<QPushButton>("CommandPAspWriteAspect"), Qt::LeftButton);
        const auto frames = framesSince(host->log(), mark);
        // One request for each of the three steps of this shape, empty ones included. The second
        // carries step 1: 99, pin 2, aspect 5, step 1, then the opcode with its values, of which 9
        // and 2 are Par2 and Par3.
        QCOMPARE(frames.size(), std::size_t(3));
        QCOMPARE(frames[1], (std::vector<int>{99, 2, 5, 1, kWait, 0, 0, 9, 2}));
        // Looks into the simulated board's memory too, so a frame that was sent but not taken up
        // would fail.
        QCOMPARE(host->port.line().board().memory().pins[2].steps[5][1][0], uint8_t(kWait));
    }

    void writeDevice_onAReferralToAMember_sendsNothing() {
        // The same chain as in the page's display: pin 3 refers to pin 2, which itself refers on
        // to pin 5. There is no device head to write, so the click must end in the message with
        // the line untouched.
        store().pins[3].devicePointer = -1;
        store().pins[2].devicePointer = 3;
        selectPin(4);
        const std::size_t mark = host->log().records().size();
        QTest::mouseClick(find<QPushButton>("CommandWriteDevice"), Qt::LeftButton);
        QCOMPARE(host->recorded.texts(), std::vector<std::string>{"Referral is not a device"});
        host->recorded.clear();
        QCOMPARE(host->log().records().size(), mark);
    }

    void readPin_fillsThePageFromTheBoard() {
        store().pins[6].aspectConfig = kAspectConfig4x9;
        store().pins[6].aspects[0].steps[0] = AspectStep{kWait, 0, 0, 0, 33, 1};
        host->context.session.link.state().setBidirectional(true);
        QVERIFY(succeeded(writeOnePin(host->context.session, 6)));
        // The board has been given the pin by now. Emptying the store's record means that the 33
        // and the shape seen below can only have come back from the board.
        store().pins[6] = PinRecord{};
        selectPin(7);
        QTest::mouseClick(find<QPushButton>("CommandReadPin"), Qt::LeftButton);
        QVERIFY(find<QRadioButton>("OptionPAspConf(1)")->isChecked());
        QCOMPARE(box("TextPAspPar2(0)")->text(), QString("33"));
    }

    void device_savedFromTheEditorAndLoadedOntoAnotherPin() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("crossing.def").toStdString();
        store().pins[30].deviceDescription = "Crossing";
        store().pins[30].description = "Barrier";
        store().pins[30].aspectConfig = kAspectConfig4x9;
        store().pins[30].aspects[1].description = "Closed";
        store().pins[30].aspects[1].steps[0] = AspectStep{kWait, 0, 0, 0, 20, 1};
        // A device may run over the end of the board: counted in 32 pins, pin 1 comes three after
        // pin 30 (30 + 3 - 32). Loaded with its head at pin 10, the member therefore lands on pin
        // 13 and points back by -3.
        store().pins[1].devicePointer = 29;  // member at 1, head at 30
        store().pins[1].description = "Lamp";
        selectPin(2);
        QCOMPARE(box("TextDevicePin")->text(), QString("31"));
        QCOMPARE(box("TextDeviceDescription")->text(), QString("Crossing"));

        // Each file dialog uses up one path, so the same name is supplied once for saving and once
        // more for loading the definitions.
        host->recorded.paths.push_back(path);
        QTest::mouseClick(find<QPushButton>("CommandSaveDevice"), Qt::LeftButton);
        host->recorded.paths.push_back(path);
        // Pressing is enough: the definitions are read and the list is filled before the button is
        // released.
        QTest::mousePress(find("CommandReloadDD"), Qt::LeftButton);
        auto* devices = find<QComboBox>("cboDevice");
        QCOMPARE(devices->count(), 1);
        QCOMPARE(devices->itemText(0), QString("Crossing"));
        QCOMPARE(find<QLabel>("lblDDVersion")->text(), QString("Crossing"));

        // Shown 11 is index 10, far from the saved pins, so the head and the member found there
        // must come from the file.
        selectPin(11);
        devices->setCurrentIndex(0);
        QTest::mouseClick(find<QPushButton>("CommandPAspPreLoad"), Qt::LeftButton);
        QVERIFY(host->recorded.entries.empty());
        QCOMPARE(store().pins[10].deviceDescription, std::string("Crossing"));
        QCOMPARE(store().pins[10].description, std::string("Barrier"));
        QCOMPARE(store().pins[13].devicePointer, int16_t(-3));
        QCOMPARE(store().pins[13].description, std::string("Lamp"));
        QCOMPARE(store().pins[10].aspects[1].steps[0], (AspectStep{kWait, 0, 0, 0, 20, 1}));
        // The page shows the loaded head.
        QCOMPARE(box("TextPAspDesc")->text(), QString("Barrier"));
        QCOMPARE(box("TextDeviceDescription")->text(), QString("Crossing"));
        QVERIFY(find<QRadioButton>("OptionPAspConf(1)")->isChecked());
    }

    void loadDevice_withoutAName_asksForOne() {
        QTest::mouseClick(find<QPushButton>("CommandPAspPreLoad"), Qt::LeftButton);
        QCOMPARE(host->recorded.texts(), std::vector<std::string>{"Select Devicename to load"});
        host->recorded.clear();
    }

    void saveDevice_fromAReferralToAMember_refuses() {
        store().pins[3].devicePointer = -1;
        store().pins[2].devicePointer = 3;
        selectPin(4);
        QTest::mouseClick(find<QPushButton>("CommandSaveDevice"), Qt::LeftButton);
        QCOMPARE(host->recorded.texts(), std::vector<std::string>{"Referral is not a device"});
        // The refusal has to come before a file name is asked for, so no dialog may have been
        // recorded.
        QVERIFY(host->recorded.dialogs.empty());
        host->recorded.clear();
    }

    // The page's plain number boxes: typing and pasting refuse what cannot
    // become a number, and what the box's rule makes of an entry is said.
    void numberBoxes_refuseAndSayWhatTheRuleChanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("afterTyping");
        QTest::addColumn<QString>("afterCommit");
        QTest::addColumn<QString>("notice");
        const QString par1 = "TextPAspPar1(0)";
        // The notice tells of the last key refused, here the "c", together with the text it would
        // have made; "b" was refused before it. The box keeps the 12.
        QTest::newRow("letters after digits") << par1 << "12abc" << false << "12" << "12"
                                              << "Par1 takes a whole number from 0 to 127: \u201C12c\u201D refused";
        QTest::newRow("a fraction") << par1 << "3.5" << false << "35" << "35"
                                    << "Par1 takes a whole number from 0 to 127: \u201C3.\u201D refused";
        QTest::newRow("letters only") << par1 << "abc" << false << "" << "0" << "Par1 was left empty: it became 0";
        // A paste is refused as a whole, not cut to a length that fits, so the box stays empty and
        // the commit turns that into 0.
        QTest::newRow("500 characters pasted")
            << par1 << QString(500, QLatin1Char('7')) << true << "" << "0" << "Par1 was left empty: it became 0";
        QTest::newRow("above the instruction's limit")
            << par1 << "1000" << false << "1000" << "127" << "Par1 1000 is above 127: 127 kept";
        // One minus sign may be typed although the range starts at 0, so the second is refused at
        // the keystroke and the -2 is limited at the commit.
        QTest::newRow("a second sign") << "TextPAspPar3(0)" << "--2" << false << "-2" << "0" << "Par3 -2 is below 0: 0 kept";
        QTest::newRow("device pin off the board")
            << "TextDevicePin" << "99" << false << "99" << "9" << "Device Pin 99 is above 32: 9 kept";
        QTest::newRow("calculator base") << "TextCTBase" << "7" << false << "7" << "3" << "Base 7 is above 3: 3 kept";
    }
    void numberBoxes_refuseAndSayWhatTheRuleChanged() {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(bool, paste);
        QFETCH(QString, afterTyping);
        QFETCH(QString, afterCommit);
        QFETCH(QString, notice);
        store().pins[0].aspectConfig = kAspectConfig4x9;
        step(0, 0, 0) = AspectStep{16, 0, 0, 5, 0, 0};  // "Event Input": Par1 0..127
        page->showPin();
        // The calculator's box belongs to the time tool, which the step grid hands out without its
        // dialog being opened.
        QLineEdit* e = name == "TextCTBase" ? page->findChild<StepGrid*>()->timeTool()->findChild<QLineEdit*>(name)
                                            : box(name);
        QVERIFY(e);
        // The typing check is a child object of the box, so it is found by its type.
        auto* numbers = e->findChild<NumberInput*>();
        QVERIFY(numbers);
        e->clear();
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            // Must be looked at before the Return, because the commit replaces this notice with
            // the one about the empty box.
            QVERIFY2(numbers->lastNotice().endsWith(QString("%1 characters refused").arg(input.size())),
                     qPrintable(numbers->lastNotice()));
        } else {
            QTest::keyClicks(e, input);
        }
        QCOMPARE(e->text(), afterTyping);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), afterCommit);
        QCOMPARE(numbers->lastNotice(), notice);
        // The same words are also kept as a property on the box itself.
        QCOMPARE(e->property("fieldNotice").toString(), numbers->lastNotice());
        if (name == "TextPAspPar1(0)") QCOMPARE(QString::number(step(0, 0, 0).par1), afterCommit);
        // Pins are shown 1..32 here. The first "9" was a pin and was taken
        // while typed; "99" changed nothing.
        QCOMPARE(int(store().numberingBase), 1);
        if (name == "TextDevicePin") QCOMPARE(int(store().pins[0].devicePointer), 8);
    }

    void stepBoxes_toolTipNamesTheInstructionsRange() {
        store().pins[0].aspectConfig = kAspectConfig4x9;
        // The pin has four aspects, yet Par1 of "Jump" goes up to 11, the highest of twelve. The
        // range comes from the instruction and not from the shape of the pin.
        step(0, 0, 0) = AspectStep{16, 0, 0, 5, 0, 0};
        step(0, 0, 1) = AspectStep{kOpcodeJump, 0, 0, 0, 0, 0};
        page->showPin();
        const auto range = [this](const QString& n) {
            auto* numbers = box(n)->findChild<NumberInput*>();
            return numbers ? numbers->rangeText() : QString("no typing check");
        };
        QCOMPARE(range("TextPAspPar1(0)"), QString("A whole number from 0 to 127"));
        QCOMPARE(range("TextPAspPar2(1)"), QString("A whole number from 0 to 8"));
        QCOMPARE(range("TextPAspPar1(1)"), QString("A whole number from 0 to 11"));
        QCOMPARE(range("TextPAspPar3(1)"), QString("A whole number from 0 to 0"));  // unused by "Jump"
        auto* par1 = box("TextPAspPar1(0)")->findChild<NumberInput*>();
        QVERIFY(par1);
        // The range is added on a line of its own below the box's own hint, which must not be
        // lost.
        QCOMPARE(par1->fullToolTip(), QString("Double-click for help-tool\nA whole number from 0 to 127"));
    }

    void devicePin_typedMakesTheCurrentPinAMember() {
        selectPin(8);
        QLineEdit* e = box("TextDevicePin");
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "3");
        // Shown pin 8 is index 7 and the typed 3 is index 2, so the pointer is 2 - 7 = -5. It is
        // stored while typing, before a Return.
        QCOMPARE(int(store().pins[7].devicePointer), -5);
        QTest::keyClicks(e, "x");  // "3x" is not a number: nothing changes
        QCOMPARE(int(store().pins[7].devicePointer), -5);
    }
};

// The page inside the real main window: the Test button's press becomes a
// job on the board thread, and the simulated board receives its bytes.
class TestDeviceConfigInWindow : public QObject {
    Q_OBJECT

    // Writes a device file with one device "Dev" whose head record carries
    // cfg, lists it through "Reload DD" and loads it at the current pin.
    static void loadDeviceWithConfig(test::WindowFixture& f, const QTemporaryDir& dir, const QByteArray& cfg) {
        const QString path = dir.filePath("one.def");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // cfg goes into the file as given, so a test decides how many parameters the record has.
        file.write("\"TarvexDeviceDefinitions One\"\r\n\"Dev\",\"Dev\"\r\n  \"Pin\",0,0,0,\"\"\r\n    " + cfg +
                   "\r\n    \"PAM\",1,1,1\r\n\"End\"\r\n");
        // Closing writes out what is still buffered; the page reads the file by its name in the
        // next step.
        file.close();
        f.prompts.paths = {path.toStdString()};
        QTest::mousePress(f.get<QWidget>("CommandReloadDD"), Qt::LeftButton);
        auto* devices = f.get<QComboBox>("cboDevice");
        QCOMPARE(devices->count(), 1);
        devices->setCurrentIndex(0);
        f.click("CommandPAspPreLoad");
        QVERIFY(f.waitIdle());
    }

    // The text of the saved configuration file's "Cfg" record of pin 0.
    static QByteArray savedConfigOfPin0(test::WindowFixture& f, const QTemporaryDir& dir) {
        // Saves through the real button and reads the file back. Failures are returned as texts in
        // angle brackets, so that the caller's comparison shows what went wrong.
        const QString path = dir.filePath("board.dat");
        f.prompts.paths = {path.toStdString()};
        QTest::mousePress(f.get<QWidget>("CommandSave"), Qt::LeftButton);
        QTest::mouseRelease(f.get<QWidget>("CommandSave"), Qt::LeftButton);
        // The save dialog opens on a later turn of the event loop, so the file is not there yet
        // when the release returns.
        if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 5000)) return "<not saved>";
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& l : lines)
            if (l.trimmed().startsWith("\"Cfg\"")) return l.trimmed();
        return "<no Cfg record>";
    }

private slots:
    // "Show Details" shows and hides the step grid, which is FrameAspdetails;
    // the first-address labels do not depend on it.
    void showDetails_showsAndHidesTheStepGrid_data() {
        // shape is the number of the option button: 0 has no steps, 1 has nine rows and 2 has
        // three. Without details no row is visible, whatever the shape.
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("rows");
        QTest::newRow("4, details") << true << 1 << 9;
        QTest::newRow("12, details") << true << 2 << 3;
        QTest::newRow("0, details") << true << 0 << 0;
        QTest::newRow("4") << false << 1 << 0;
        QTest::newRow("12") << false << 2 << 0;
    }
    void showDetails_showsAndHidesTheStepGrid() {
        QFETCH(bool, details);
        QFETCH(int, shape);
        QFETCH(int, rows);
        test::WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        f.store().pins[0].aspectConfig = aspectConfigForOption(shape);
        // The store was changed directly, so the window has to be told which parts of the page to
        // redraw.
        f.w().applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails});
        // Clicks only when the box is not already as wanted, so the test does not depend on its
        // state at start-up.
        if (f.get<QCheckBox>("CheckPAspShowDetails")->isChecked() != details) f.click("CheckPAspShowDetails");
        auto* frame = f.get<QGroupBox>("FrameAspdetails");
        QVERIFY(frame);
        QCOMPARE(frame->title(), QString("AspDetails"));
        QCOMPARE(frame->isVisible(), details);
        for (int r = 0; r < 9; ++r) {
            auto* combo = f.get<QWidget>(QStringLiteral("ComboPAspInst(%1)").arg(r));
            // Being inside the frame is what makes the rows come and go with it; a row placed
            // elsewhere could pass the visibility check by chance.
            QVERIFY(frame->isAncestorOf(combo));
            QCOMPARE(combo->isVisible(), r < rows);
        }
        QCOMPARE(f.get<QWidget>("LabelPAspHStep")->isVisible(), rows > 0);
        QCOMPARE(f.get<QWidget>("LabelPAspHInst")->isVisible(), rows > 0);
        for (const char* label : {"lblSerialAddress", "lblDCCAddress", "lblXDCCAddress", "lblPinAddress"})
            QVERIFY2(f.get<QWidget>(label)->isVisible(), label);
    }

    // A count box that hides leaves its place empty: the others stay where
    // they are, and each box has its caption, shown with it.
    void countBoxes_keepTheirPlacesAndCaptions() {
        test::WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        const QStringList boxes{"TextPaspDCCn", "TextPAspXDCCn", "TextPaspPellamn"};
        const QStringList captions{"DCC", "X-DCC", "Serial"};
        const auto positions = [&] {
            QList<QPoint> at;
            // Measured against the window and not the direct parent, so a shift of a surrounding
            // container is noticed too.
            for (const QString& b : boxes) at << f.get<QWidget>(b)->mapTo(&f.w(), QPoint(0, 0));
            return at;
        };
        f.click("CheckPAspShowDetails");
        // Lets the layout settle before positions are taken.
        QCoreApplication::processEvents();
        const QList<QPoint> allShown = positions();
        // The counts 1, 0 and 2 hide just the DCC box once the second click turns details off. Its
        // two neighbours must then be where they were with all three visible.
        f.store().pins[0].dccAddressCount = 1;
        f.store().pins[0].xdccAddressCount = 0;
        f.store().pins[0].pellamAddressCount = 2;
        f.w().applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails});
        f.click("CheckPAspShowDetails");
        QCoreApplication::processEvents();
        QVERIFY(!f.get<QWidget>("TextPaspDCCn")->isVisible());
        QVERIFY(f.get<QWidget>("TextPAspXDCCn")->isVisible());
        const QList<QPoint> oneHidden = positions();
        QCOMPARE(oneHidden[1], allShown[1]);
        QCOMPARE(oneHidden[2], allShown[2]);
        for (int i = 0; i < 3; ++i) {
            QLabel* caption = nullptr;
            // The caption is found as the label whose buddy is the box, so this checks the link
            // between the two as well as the text.
            for (QLabel* l : f.w().findChildren<QLabel*>())
                if (l->buddy() == f.get<QWidget>(boxes[i])) caption = l;
            QVERIFY2(caption, qPrintable(boxes[i]));
            QCOMPARE(caption->text(), captions[i]);
            QCOMPARE(caption->isVisible(), f.get<QWidget>(boxes[i])->isVisible());
        }
    }

    // "Load Device" reads elements 4 and 5 of a PWM configuration only when
    // the record has them; otherwise the pin keeps what it held.
    void loadDevice_pwmWithThreeParameters_keepsElementsFourAndFive_data() {
        QTest::addColumn<QByteArray>("cfg");
        QTest::addColumn<int>("held4");
        QTest::addColumn<int>("held5");
        QTest::addColumn<QByteArray>("saved");
        // The 2 after the name is stored as element 0 and the rest follow in order: 3, 0 and 25
        // are elements 1 to 3. With 7 and 9 held before, the saved record reads 2,3,0,25,7,9; a
        // record that brings its own 4 and 30 replaces them.
        QTest::newRow("fresh pin") << QByteArray("\"Cfg\",2,3,0,25") << 0 << 0
                                   << QByteArray("\"Cfg\",2,3,0,25,0,0");
        QTest::newRow("pin held 7, 9") << QByteArray("\"Cfg\",2,3,0,25") << 7 << 9
                                       << QByteArray("\"Cfg\",2,3,0,25,7,9");
        QTest::newRow("five parameters") << QByteArray("\"Cfg\",2,3,0,25,4,30") << 7 << 9
                                         << QByteArray("\"Cfg\",2,3,0,25,4,30");
    }
    void loadDevice_pwmWithThreeParameters_keepsElementsFourAndFive() {
        QFETCH(QByteArray, cfg);
        QFETCH(int, held4);
        QFETCH(int, held5);
        QTemporaryDir dir;
        test::WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        // Set before the load, so that there is something to keep.
        f.store().pins[0].pinConfig[4] = uint8_t(held4);
        f.store().pins[0].pinConfig[5] = uint8_t(held5);
        loadDeviceWithConfig(f, dir, cfg);
        QCOMPARE(f.store().pins[0].deviceDescription, std::string("Dev"));
        f.click("CheckPAspShowDetails");
        // The box shows element 5. A record with five parameters has six commas and supplies the
        // 30; the short one has four commas and leaves the held value.
        QCOMPARE(f.text("TextPWMOnLevel"), QString::number(cfg.count(',') == 6 ? 30 : held5));
        QTEST(savedConfigOfPin0(f, dir), "saved");
    }

    // Only the pin up-down commits the old pin's pages; a typed pin does not,
    // and neither does showing a pin: a value the page cannot show stays.
    void typedPin_afterADeviceLoad_leavesTheOldPinAlone() {
        QTemporaryDir dir;
        test::WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        loadDeviceWithConfig(f, dir, "\"Cfg\",2,0,0,90,0,31");
        // Makes sure that the 90 did arrive. Otherwise the same comparison at the end would say
        // nothing about leaving the pin alone.
        QCOMPARE(int(f.store().pins[0].pinConfig[3]), 90);
        f.w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w()));
        QLineEdit* pin = f.get<QLineEdit>("TextPAspOutput");
        pin->setFocus();
        pin->selectAll();
        QTest::keyClicks(pin, "7");
        // Tab commits the 7 by leaving the box, where other tests use Return. The window has to be
        // active for the focus to move this way.
        QTest::keyClick(pin, Qt::Key_Tab);
        QCOMPARE(int(f.store().currentPin), 6);
        QCOMPARE(int(f.store().pins[0].pinConfig[3]), 90);
    }

    void choosingAPin_afterReadAll_leavesTheBoardInSync_data() {
        QTest::addColumn<bool>("upDown");
        QTest::newRow("typed") << false;
        QTest::newRow("up-down") << true;
    }
    void choosingAPin_afterReadAll_leavesTheBoardInSync() {
        QFETCH(bool, upDown);
        test::WindowFixture f("sim");
        // Written straight into the simulated board, so the tool learns of it through Read All
        // only.
        f.w().simulatedBoard().line().board().memory().pins[0].permanentConfig = {4, 0, 0, 96, 102};
        f.click("CommandReadAll");
        QVERIFY(f.waitIdle());
        QCOMPARE(f.get<QLabel>("LabelBoardState")->text(), QString("Board: in sync"));
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        const std::array<uint8_t, 13> before = f.store().pins[0].pinConfig;
        // Shows that the configuration was really read, so the comparison at the end does not pass
        // on an untouched default.
        QCOMPARE(int(before[3]), 96);
        if (upDown) {
            auto* up = f.get<ui::UpDown>("UpDownPAspOutput")->upButton();
            // Six clicks lead from shown pin 1 to 7. The first of them leaves pin 0 and commits
            // its page, which must not change a single byte, or the board would no longer count as
            // in sync.
            for (int i = 0; i < 6; ++i) QTest::mouseClick(up, Qt::LeftButton);
        } else {
            f.type("TextPAspOutput", "7");
        }
        QVERIFY(f.waitIdle());
        QCOMPARE(int(f.store().currentPin), 6);
        QVERIFY(f.store().pins[0].pinConfig == before);
        QCOMPARE(f.get<QLabel>("LabelBoardState")->text(), QString("Board: in sync"));
    }

    // The controls named on the page carry their names and keep their captions.
    void namedControls_carryTheirNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("LabelDevPin") << "LabelDevPin" << "Device Pin";
        QTest::newRow("LabelDevDescription") << "LabelDevDescription" << "Device Name";
        QTest::newRow("LblDDLabel") << "LblDDLabel" << "Definitions Loaded:";
        QTest::newRow("LabelPAspNrOfAspects") << "LabelPAspNrOfAspects" << "Aspects";
        QTest::newRow("lblSerial") << "lblSerial" << "Serial";
        QTest::newRow("LabelPellamParameter(0)") << "LabelPellamParameter(0)" << "Command";
        QTest::newRow("LabelPellamParameter(1)") << "LabelPellamParameter(1)" << "Output";
        QTest::newRow("LabelPellamParameter(2)") << "LabelPellamParameter(2)" << "Parameter";
        QTest::newRow("LabelPellamParameter(3)") << "LabelPellamParameter(3)" << "Message";
    }
    void namedControls_carryTheirNames() {
        QFETCH(QString, name);
        test::WindowFixture f("");
        const QList<QLabel*> found = f.w().findChildren<QLabel*>(name);
        // Exactly one, because a lookup by name would silently pick one of several.
        QCOMPARE(found.size(), qsizetype(1));
        QTEST(found[0]->text(), "caption");
    }

    // After a pin is shown the parameter headers describe row 0; a row
    // refreshed afterwards takes them over.
    void stepHeaders_describeRowZeroAfterShowPin() {
        test::WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        ConfigurationStore& s = f.store();
        s.pins[0].aspectConfig = kAspectConfig4x9;
        s.pins[0].aspects[0].steps[0] = AspectStep{kSetServo, 0, 0, 20, 0, 0};
        f.w().applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails});
        f.click("CheckPAspShowDetails");
        // The expected captions are taken from the instruction table, so a change of wording there
        // does not break this test.
        const InstructionInfo& servo = instructionInfo(kSetServo);
        QCOMPARE(f.get<QLabel>("LabelPAspHParam1")->text().toStdString(), std::string(servo.par1Label));
        QCOMPARE(f.get<QLabel>("LabelPAspOffset")->text().toStdString(), std::string(servo.offsetLabel));
        auto* combo = f.get<QComboBox>("ComboPAspInst(3)");
        // The list entries carry the opcode as their data, which makes the lookup independent of
        // the caption.
        const int waitItem = combo->findData(kWait);
        QVERIFY(waitItem >= 0);
        combo->setCurrentIndex(waitItem);
        emit combo->activated(waitItem);
        // Row 0 still holds the servo instruction, but the headers now follow row 3, the one
        // refreshed last.
        QCOMPARE(f.get<QLabel>("LabelPAspHParam1")->text().toStdString(), std::string(instructionInfo(kWait).par1Label));
    }

    // With and without details, in both shapes and in expert mode (the most
    // controls): the window keeps its default size on a 1366 x 768 screen and
    // every visible text control gets the room it needs, inside its parent.
    // TARVEX_SCREENSHOTS=dir saves a picture of each.
    void page_fitsTheDefaultSizeUnclipped_data() {
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("shape");
        QTest::newRow("4, details") << true << 1;
        QTest::newRow("12, details") << true << 2;
        QTest::newRow("4") << false << 1;
        QTest::newRow("12") << false << 2;
    }
    void page_fitsTheDefaultSizeUnclipped() {
        QFETCH(bool, details);
        QFETCH(int, shape);
        test::WindowFixture f("");
        f.w().setExpertMode(true);
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        ConfigurationStore& s = f.store();
        s.pins[0].aspectConfig = aspectConfigForOption(shape);
        s.pins[0].pellamAddressCount = 2;
        s.pins[0].pinConfig[0] = 1;  // the servo page, the fullest
        s.pins[0].aspects[0].steps[0] = AspectStep{99, 0, 127, 20, 10, 2};
        f.w().applyRefreshes({Refresh::AspectGrid, Refresh::AspectDetails, Refresh::PinConfigPage});
        if (details) f.click("CheckPAspShowDetails");
        QCOMPARE(f.get<QCheckBox>("CheckPAspShowDetails")->isChecked(), details);
        // Positions and sizes are valid only after the pending layout work has run.
        QCoreApplication::processEvents();
        if (const QByteArray dir = qgetenv("TARVEX_SCREENSHOTS"); !dir.isEmpty())
            f.w().grab().save(QStringLiteral("%1/device-%2-%3.png")
                                  .arg(QString::fromLocal8Bit(dir), QString(aspectOptionCaption(shape)),
                                       details ? "details" : "plain"));
        // The height is taken with the window frame, since a title bar uses up screen height as
        // well.
        QVERIFY2(f.w().width() <= 1366 && f.w().frameGeometry().height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(f.w().width()).arg(f.w().height())));
        // Collects every control that does not fit before failing, so one run names them all with
        // their actual and needed sizes.
        QStringList clipped;
        for (QWidget* w : f.w().findChildren<QWidget*>()) {
            // Leaves out what is hidden and what belongs to other windows, such as the tool
            // dialogs.
            if (!w->isVisible() || w->isWindow() || w->window() != &f.w()) continue;
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w))
                continue;
            // Arrow buttons have no caption that could be cut off.
            if (auto* tb = qobject_cast<QToolButton*>(w); tb && tb->arrowType() != Qt::NoArrow) continue;
            // Falls back to the preferred size for a control that states no minimum.
            QSize need = w->minimumSizeHint().isValid() ? w->minimumSizeHint() : w->sizeHint();
            // A push button's hint has a style minimum of its own; its caption is what must fit.
            if (auto* b = qobject_cast<QPushButton*>(w))
                need.setWidth(b->fontMetrics().horizontalAdvance(b->text()) + 8);
            const QWidget* p = w->parentWidget();
            // A control can be large enough and still be cut off by its parent, so its rectangle
            // must also lie within the parent's.
            if (w->width() < need.width() || w->height() < need.height() || (p && !p->rect().contains(w->geometry())))
                clipped << QStringLiteral("%1 %2x%3 needs %4x%5")
                               .arg(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName())
                               .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
        QVERIFY2(f.prompts.entries.empty(), f.prompts.joined().c_str());
    }

    void testButton_sendsThroughTheBoardThread_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QVariantList>("frame");
        QTest::addColumn<bool>("help");
        const auto list = [](std::initializer_list<int> v) {
            QVariantList l;
            for (int x : v) l << x;
            return l;
        };
        // Pin 4 (shown 5), aspect 1; pins 0..3 hold 2, 1, 0, 1 serial addresses: output 4.
        QTest::newRow("none") << int(Qt::NoModifier) << list({0, 0, 4, 1}) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << list({'P', 3, 0, 4, 1}) << false;
        QTest::newRow("control") << int(Qt::ControlModifier) << list({0, 1, 4, 1}) << false;
        QTest::newRow("shift + control") << int(Qt::ShiftModifier | Qt::ControlModifier) << list({'P', 3, 1, 4, 1})
                                         << false;
        QTest::newRow("alt + control") << int(Qt::AltModifier | Qt::ControlModifier) << QVariantList{} << true;
    }
    void testButton_sendsThroughTheBoardThread() {
        QFETCH(int, modifiers);
        QFETCH(QVariantList, frame);
        QFETCH(bool, help);
        // The clock and the board are declared before the window and so outlive it; the window's
        // board thread uses them until it ends.
        SteadyClock clock;
        sim::SimulatedBoardSource board(clock);
        test::WindowFixture f("");
        // The port is added in a job because the board context is used on the board thread. The
        // new source comes last in the refreshed list, hence the index of the last entry.
        f.w().runBoardJob([&board](BoardContext& b) {
            b.setup.addPortSource(board);
            b.setup.refreshPortList();
            b.setup.choosePort(int(b.setup.ports().size()) - 1);
        });
        QVERIFY(f.waitIdle());
        QVERIFY(f.board().setup.portOpen());
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        ConfigurationStore& s = f.store();
        int pin = 0;
        // Pins 0 to 3 take 2 + 1 + 0 + 1 = 4 outputs, so pin 4 starts at output 4. The map and the
        // pin number agree here, and Control is seen by the 1 in the message alone.
        for (int c : {2, 1, 0, 1}) s.pins[pin++].pellamAddressCount = uint8_t(c);
        recomputeAddressIndexes(s);
        s.pins[4].aspectConfig = kAspectConfig4x9;
        f.type("TextPAspOutput", "5");
        f.type("TextPAspAspect", "1");
        QCOMPARE(int(s.currentPin), 4);
        QCOMPARE(int(s.currentAspect), 1);

        const std::size_t mark = board.line().log().records().size();
        auto* test = f.get<QPushButton>("CommandPAspTestAspect");
        QVERIFY(test && test->isVisible());
        QTest::mousePress(test, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        QTest::mouseRelease(test, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        // The press only queues a job, so the log is complete once the window is idle again.
        QVERIFY(f.waitIdle());
        std::vector<std::vector<int>> expected;
        if (!frame.isEmpty()) {
            expected.emplace_back();
            for (const QVariant& v : frame) expected.back().push_back(v.toInt());
        }
        QCOMPARE(framesSince(board.line().log(), mark), expected);
        QCOMPARE(f.prompts.entries.size(), std::size_t(help ? 1 : 0));
        // The help box: five lines joined by CR LF, no line break at the end.
        if (help)
            QCOMPARE(f.prompts.entries[0].text,
                     std::string("Test = Send Tarvex Set Aspect\r\n"
                                 "Shift + Test = Send Legacy Pellam Set Aspect\r\n"
                                 "Control + Test = Send Tarvex Set Aspect, use Address Map\r\n"
                                 "Shift + Control + Test = Send Legacy Pellam Set Aspect, use Address Map\r\n"
                                 "Alt + Test = Show this message"));
    }

    // Input made while a job runs waits for it and is handled afterwards,
    // in order, on top of the job's result: a description typed for pin 1,
    // then pin 9 chosen, while the job writes pin 9's description.
    void edits_duringAJob_areHandledAfterItInOrder() {
        test::WindowFixture f("");
        f.w().tabs()->setCurrentIndex(ui::MainWindow::DeviceConfigTab);
        f.w().activateWindow();
        // Holds the job open: the board thread blocks in acquire() until the test releases it, so
        // the input below is certain to arrive while the job runs, with no timing involved.
        QSemaphore release;
        const auto unblock = qScopeGuard([&] { release.release(); });  // a failed check must not hang the board
        f.w().runBoardJob([&release](BoardContext& b) {
            release.acquire();
            b.store.pins[8].description = "from the job";
        });
        QVERIFY(f.w().boardBusy());
        QLineEdit* description = f.get<QLineEdit>("TextPAspDesc");
        QLineEdit* output = f.get<QLineEdit>("TextPAspOutput");
        QTest::mouseClick(description, Qt::LeftButton);
        QTest::keyClicks(description, "x");
        // Moving to the other box ends the edit of the description. This fixes the order: first
        // the text for pin 1, then the choice of pin 9.
        QTest::mouseClick(output, Qt::LeftButton);
        QTest::keyClick(output, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(output, "9");
        QTest::keyClick(output, Qt::Key_Return);
        QVERIFY(f.w().waitingInputs() > 0);
        // Neither input may have touched the store yet, although both boxes were typed in.
        QCOMPARE(f.store().pins[0].description, std::string());
        QCOMPARE(int(f.store().currentPin), 0);
        release.release();
        QVERIFY(f.waitIdle());
        // The "x" must land on pin 0, which was current when it was typed, and not on pin 8, which
        // is current by the end. The box then shows what the job wrote for pin 8.
        QCOMPARE(f.store().pins[0].description, std::string("x"));
        QCOMPARE(int(f.store().currentPin), 8);
        QCOMPARE(f.store().pins[8].description, std::string("from the job"));
        QCOMPARE(description->text(), QString("from the job"));
    }
};

// Written out because QTEST_MAIN runs a single test class and there are two here. Both run even if
// the first fails, one QApplication serves both, and each object is destroyed before the next is
// made. The number of failures is reduced to 0 or 1, since a large count could be cut to 0 in the
// exit status.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        TestDeviceConfigPage page;
        failures += QTest::qExec(&page, argc, argv);
    }
    {
        TestDeviceConfigInWindow window;
        failures += QTest::qExec(&window, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "tst_DeviceConfigPage.moc"
