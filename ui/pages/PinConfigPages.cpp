/*
 * Shows and edits the configuration of the store's current pin on four tabs, with read and write
 * buttons beside them and live controls on the servo and PWM tabs. The store holds the data:
 * showConfigurationPage copies it into the widgets, and edits go back through editPin, which
 * changes the pin record at once or queues behind a running board job. Reads, writes and live
 * moves run as board jobs that carry plain values, and the widgets are touched again in the
 * follow-up callback. Tabs and sliders are updated under signal blockers, while check boxes and
 * radio groups are connected to click signals, which changes made by code do not raise.
 */
#include "PinConfigPages.h"

#include "BoardContext.h"
#include "MouseDownFilter.h"
#include "NumberField.h"
#include "PageHost.h"
#include "PinConfigPageRules.h"
#include "PinTransactions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace tarvex::ui {

namespace {

// Narrow margins inside the pages: the window's height is the sum of every row.
const QMargins kPageMargins(6, 4, 6, 4);

// Shared by the servo and the PWM rows, because makeLiveRow builds both.
constexpr const char* kJumpTip = "Jump to target position immediately, override dynamic parameters";
constexpr const char* kDynamicTip = "If checked, use active dynamic parameters, else go directly to position";
constexpr const char* kSliderTip = "Move slider for target position";

// Object name of one member of an indexed family: base "OptionServoRange" with index 2 gives
// "OptionServoRange(2)".
QString groupName(const char* base, int index) { return QStringLiteral("%1(%2)").arg(base).arg(index); }

// The parent owns the button, so callers may drop the pointer once it is connected. A null tip
// leaves the button without a tool tip.
QPushButton* makeButton(QWidget* parent, const QString& name, const char* caption, const char* tip = nullptr) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (tip) b->setToolTip(tip);
    return b;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    if (tip) c->setToolTip(tip);
    return c;
}

// The live row under the servo and the PWM boxes: the target text, "<",
// "Jump", the dynamic box and the slider, which takes what room is left.
struct LiveRowNames {
    const char* text;
    const char* level;
    const char* jump;
    const char* check;
    // Visible text, unlike the other five members, which become object names.
    const char* checkCaption;
    const char* slider;
};
// Pointers only: the page owns the widgets, so the struct can go out of scope once the builder has
// copied and connected what it needs.
struct LiveRow {
    QLineEdit* text;
    QPushButton* level;
    QPushButton* jump;
    QCheckBox* check;
    QSlider* slider;
};
// Connects no signals. The caller does that with the returned pointers, after the slider's range
// has been set.
LiveRow makeLiveRow(QWidget* page, QBoxLayout* outer, const LiveRowNames& n, int sliderMin, int sliderMax) {
    auto* live = new QHBoxLayout;
    outer->addLayout(live);
    // The initialisers follow the order of LiveRow's fields; the two have to be changed together.
    LiveRow row{new QLineEdit(QStringLiteral("0"), page), makeButton(page, n.level, "<"),
                makeButton(page, n.jump, "Jump", kJumpTip), makeCheck(page, n.check, n.checkCaption, kDynamicTip),
                new QSlider(Qt::Horizontal, page)};
    row.text->setObjectName(n.text);
    // Sent to the board as a number: typing takes whole numbers only (a value
    // beyond the slider's range is still brought to its bound on "<").
    new NumberInput(row.text, sliderMin, sliderMax);
    // Room for a sign and four digits in the current font, plus 12 pixels.
    row.text->setMaximumWidth(row.text->fontMetrics().horizontalAdvance(QStringLiteral("-6400")) + 12);
    row.slider->setObjectName(n.slider);
    row.slider->setRange(sliderMin, sliderMax);
    row.slider->setToolTip(kSliderTip);
    // Strong focus is taken by Tab and by click, but not by the wheel. runLive passes the slider's
    // hasFocus() on to the live state, so this policy has a say in what the job sees.
    row.slider->setFocusPolicy(Qt::StrongFocus);
    row.level->setMaximumWidth(row.level->fontMetrics().horizontalAdvance(QStringLiteral("<<<")) + 16);
    live->addWidget(row.text);
    live->addWidget(row.level);
    live->addWidget(row.jump);
    live->addWidget(row.check);
    live->addWidget(row.slider, 1);
    return row;
}

// The grid of labelled parameter boxes a page starts with.
QGridLayout* makeBoxGrid() {
    // Returned without a parent. The caller adds it to the page's layout before the first addBox,
    // which asks the grid for its parent widget.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    return grid;
}

QLabel* makeWarning(QWidget* parent, const char* name) {
    auto* l = new QLabel(kHardwareMismatchWarning, parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: red;"));
    // An explicit hide keeps the label hidden when its page is shown later; showConfigurationPage
    // switches it by the view's hardwareWarning.
    l->hide();
    return l;
}

// One option group inside its frame: radio buttons with the option indexes
// as ids, in rows of at most `columns`.
QButtonGroup* makeOptions(QGroupBox* frame, const char* base, const std::vector<const char*>& captions,
                          int columns) {
    auto* group = new QButtonGroup(frame);
    auto* layout = new QGridLayout(frame);
    layout->setVerticalSpacing(2);
    for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
        auto* r = new QRadioButton(captions[static_cast<std::size_t>(i)], frame);
        r->setObjectName(groupName(base, i));
        // The id equals the option's index, so checkedId() gives the number passed to the edit
        // functions and button(number) finds the radio button to check.
        group->addButton(r, i);
        // Fills row by row: with 3 columns, option 4 lands in row 1, column 1.
        layout->addWidget(r, i / columns, i % columns);
    }
    return group;
}

// The live results a job hands back to the widgets.
struct LiveResult {
    std::string textPwmLevel;
    int sliderPwm = 0;
    std::string textPosition;
    int sliderServo = 0;
};

}  // namespace

PinConfigPages::PinConfigPages(PageHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PinConfigPages");
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("SSTabPCFG");
    // The order of these four calls fixes the tab indexes, which choosePage and
    // showConfigurationPage cast to and from PinConfigPage. It has to follow the order of that
    // enum.
    buildClearPage();
    buildServoPage();
    buildPwmPage();
    buildInputPage();
    // Connected only after the pages are in place: adding the first tab already raises
    // currentChanged, and choosePage would take that for a user's choice and edit the current pin.
    connect(m_tabs, &QTabWidget::currentChanged, this, &PinConfigPages::choosePage);

    // The four buttons stand beside the pages: under them they would cost
    // a row of the window's height.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buildButtons(), 0, Qt::AlignTop);
    // Shown with the details, and the permanent-set buttons in expert mode:
    // their room stays, so that the page does not change size with them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_tabs, m_getParam[0], m_getParam[1], m_setParam[0], m_setParam[1]}) {
        // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

// ---- building

NumberField* PinConfigPages::addBox(QGridLayout* grid, int row, int column, const char* control) {
    // The control must be a name that findPinParameterBox knows. The lambdas below keep the
    // pointer to the row, so the row has to outlive these connections.
    const PinParameterBox* b = findPinParameterBox(control);
    auto* f = new NumberField(b->control, b->upDown, grid->parentWidget());
    f->setTypedRange(b->typedMin, b->typedMax);
    f->setSpinnerRange(b->upDownMin, b->upDownMax);
    auto* label = new QLabel(b->label, grid->parentWidget());
    label->setBuddy(f->lineEdit());
    // A box takes two grid columns, label and field, which is why the second stack on the servo
    // page starts at column 2.
    grid->addWidget(label, row, column);
    grid->addWidget(f, row, column + 1);
    // Registered under the control name, by which field() finds it for showConfigurationPage,
    // commitAll and the slider shortcuts.
    m_fields[b->control] = f;
    connect(f, &NumberField::committed, this, [this, b](int value) { boxCommitted(*b, value); });
    // These boxes reach the store while the user types as well as on commit. textEdited is raised
    // by user editing and not by setText, so text set by code does not come back as an edit.
    if (storesWhileTyping(*b))
        connect(f->lineEdit(), &QLineEdit::textEdited, this,
                [this, b](const QString& text) { boxTextEdited(*b, text); });
    return f;
}

void PinConfigPages::buildClearPage() {
    auto* page = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(kPinNotConfiguredText, page);
    label->setObjectName("LabelPCFGClear");
    layout->addWidget(label);
    layout->addStretch(1);
    m_tabs->addTab(page, pinConfigPageCaption(PinConfigPage::Clear));
}

void PinConfigPages::buildServoPage() {
    auto* page = new QWidget(m_tabs);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(kPageMargins);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    auto* grid = makeBoxGrid();
    top->addLayout(grid);
    // Two columns of five: as low as the range and flag boxes beside them.
    const char* left[] = {"TextSrvInitPos", "TextMidpoint", "TextSrvAntiMass", "TextSrvFriction", "TextSrvMaxSpd"};
    const char* right[] = {"TextSrvMaxAccel", "TextBounceDown", "TextBounceDownFactor", "TextBounceUp",
                           "TextBounceUpFactor"};
    // The boxes have to be added before the field("TextSrvInitPos") lookup below, which gives null
    // for a control not yet registered.
    for (int i = 0; i < 5; ++i) addBox(grid, i, 0, left[i]);
    for (int i = 0; i < 5; ++i) addBox(grid, i, 2, right[i]);
    grid->setColumnMinimumWidth(2, 12);
    // "Initial Position" takes the slider's value on a double-click.
    connect(MouseDownFilter::install(field("TextSrvInitPos")->lineEdit()), &MouseDownFilter::doubleClicked, this,
            [this](MouseDown d) {
                if (d.button == Qt::LeftButton) initialPositionFromSlider();
            });

    auto* flags = new QVBoxLayout;
    top->addLayout(flags);
    auto* rangeFrame = new QGroupBox("Range", page);
    rangeFrame->setObjectName("FrameServoRange");
    m_servoRange = makeOptions(rangeFrame, "OptionServoRange",
                               {kServoRangeCaptions.begin(), kServoRangeCaptions.end()}, 3);
    // idClicked is not raised by setChecked, so showing the stored range does not write it back.
    connect(m_servoRange, &QButtonGroup::idClicked, this, [this](int) { servoFlagsClicked(); });
    flags->addWidget(rangeFrame);
    m_autoSuspend = makeCheck(page, "ChkSrvAutoSuspend", kServoAutoSuspendCaption);
    m_suspended = makeCheck(page, "ChkSrvSuspended", kServoSuspendedCaption,
                            "If checked, the servo is not activated until the first position is sent");
    // Set by the board once it has driven the servo; shown only.
    m_initialised = makeCheck(page, "ChkSrvInitialized", kServoInitialisedCaption);
    m_initialised->setEnabled(false);
    for (QCheckBox* c : {m_autoSuspend, m_suspended}) {
        connect(c, &QCheckBox::clicked, this, [this] { servoFlagsClicked(); });
        flags->addWidget(c);
    }
    flags->addWidget(m_initialised);
    flags->addStretch(1);
    // Beside the flags, where it does not change the page's height.
    m_servoWarning = makeWarning(page, "LabelSrvHWCWarn");
    m_servoWarning->setWordWrap(true);
    // A wrapping label may be squeezed very narrow by the layout; this keeps its lines at least as
    // wide as the phrase measured here.
    m_servoWarning->setMinimumWidth(m_servoWarning->fontMetrics().horizontalAdvance(QStringLiteral("Configuration Mismatch")));
    top->addWidget(m_servoWarning, 1, Qt::AlignTop);

    const LiveRow servo = makeLiveRow(page, outer,
                                      {"TextPosition", "CommandSrvLevel", "CommandStopSrv", "CheckSrvDynamic",
                                       "      Dynamic", "SliderServo"},
                                      kServoSliderMin, kServoSliderMax);
    // Members because runLive reads them for each live job. The two buttons need none once they
    // are connected.
    m_textPosition = servo.text;
    m_textPosition->setToolTip("Servo Target Position");
    m_servoDynamic = servo.check;
    m_sliderServo = servo.slider;
    connect(servo.level, &QPushButton::clicked, this, &PinConfigPages::servoLevelClicked);
    connect(servo.jump, &QPushButton::clicked, this, &PinConfigPages::servoJumpClicked);
    // Connected after makeLiveRow has set the range: a range that excludes the slider's starting
    // value would move it, and that move must not start a board job.
    connect(m_sliderServo, &QSlider::valueChanged, this, &PinConfigPages::servoSliderChanged);

    m_tabs->addTab(page, pinConfigPageCaption(PinConfigPage::Servo));
}

void PinConfigPages::buildPwmPage() {
    auto* page = new QWidget(m_tabs);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(kPageMargins);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    auto* grid = makeBoxGrid();
    top->addLayout(grid);
    const char* boxes[] = {"TextPWMInitLevel", "TextPWMAccel", "TextPWMOffLevel", "TextPWMOnLevel"};
    for (int i = 0; i < 4; ++i) addBox(grid, i, 0, boxes[i]);
    // "Initial Level" takes the slider's value on a click of its label or a
    // double-click of its box.
    auto* initialLabel = qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget());
    // addBox returns only the field, which is why the label is fetched back from the grid cell
    // where addBox put it.
    initialLabel->setObjectName("LabelPWMInitialLevel");
    connect(MouseDownFilter::install(initialLabel), &MouseDownFilter::pressed, this, [this](MouseDown d) {
        if (d.button == Qt::LeftButton) initialLevelFromSlider();
    });
    connect(MouseDownFilter::install(field("TextPWMInitLevel")->lineEdit()), &MouseDownFilter::doubleClicked, this,
            [this](MouseDown d) {
                if (d.button == Qt::LeftButton) initialLevelFromSlider();
            });

    auto* modes = new QVBoxLayout;
    top->addLayout(modes);
    // One caption list serves both groups, so the same id stands for the same mode in either.
    const std::vector<const char*> captions(kPwmModeCaptions.begin(), kPwmModeCaptions.end());
    auto* driveFrame = new QGroupBox("Drive Mode", page);
    driveFrame->setObjectName("FramePWMDriveMode");
    m_driveMode = makeOptions(driveFrame, "OptionPWMDriveMode", captions, 2);
    auto* accelFrame = new QGroupBox("Acceleration Mode", page);
    accelFrame->setObjectName("FramePWMAccelMode");
    m_accelMode = makeOptions(accelFrame, "OptionPWMAccelMode", captions, 2);
    for (QButtonGroup* g : {m_driveMode, m_accelMode})
        connect(g, &QButtonGroup::idClicked, this, [this](int) { pwmModesClicked(); });
    modes->addWidget(driveFrame);
    modes->addWidget(accelFrame);
    m_pwmInverted = makeCheck(page, "CheckPWMInverted", kPwmInvertedCaption);
    connect(m_pwmInverted, &QCheckBox::clicked, this, &PinConfigPages::pwmInvertedClicked);
    modes->addWidget(m_pwmInverted);
    modes->addStretch(1);
    top->addStretch(1);

    const LiveRow pwm = makeLiveRow(page, outer,
                                    {"TextPWMLevel", "CommandPWMLevel", "CommandPWMJump", "CheckPWMSlow",
                                     "       Slow", "SliderPWM"},
                                    kPwmSliderMin, kPwmSliderMax);
    m_textPwmLevel = pwm.text;
    m_pwmSlow = pwm.check;
    m_sliderPwm = pwm.slider;
    connect(pwm.level, &QPushButton::clicked, this, &PinConfigPages::pwmLevelClicked);
    connect(pwm.jump, &QPushButton::clicked, this, &PinConfigPages::pwmJumpClicked);
    connect(m_sliderPwm, &QSlider::valueChanged, this, &PinConfigPages::pwmSliderChanged);

    m_tabs->addTab(page, pinConfigPageCaption(PinConfigPage::Pwm));
}

void PinConfigPages::buildInputPage() {
    auto* page = new QWidget(m_tabs);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(kPageMargins);
    auto* grid = makeBoxGrid();
    outer->addLayout(grid);
    addBox(grid, 0, 0, "TextInputDelay(0)");
    addBox(grid, 1, 0, "TextInputDelay(1)");
    m_inputInvert = makeCheck(page, "CheckInputInvert", kInputLowActiveCaption);
    connect(m_inputInvert, &QCheckBox::clicked, this, &PinConfigPages::inputLowActiveClicked);
    // Spans the label column and the field column of the two boxes above.
    grid->addWidget(m_inputInvert, 2, 0, 1, 2);
    // Row 3 is empty and takes the spare height, so the rows above stay together at the top.
    grid->setRowStretch(3, 1);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    m_inputWarning = makeWarning(page, "LabelInpHWCWarn");
    side->addWidget(m_inputWarning);
    side->addStretch(1);
    outer->addStretch(1);
    m_tabs->addTab(page, pinConfigPageCaption(PinConfigPage::Input));
}

QWidget* PinConfigPages::buildButtons() {
    auto* box = new QWidget(this);
    auto* row = new QVBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const char* get[] = {"Get Pin Config", "Read Pin Config"};
    const char* set[] = {"Set Pin Config", "Write Pin Config"};
    const char* setTips[] = {"Sets Active Servo parameters (not permanent)", "Writes Servo Parameters to Flash memory"};
    for (int i = 0; i < 2; ++i) {
        m_getParam[i] = makeButton(box, groupName("CommandPCFGGetParam", i), get[i]);
        m_setParam[i] = makeButton(box, groupName("CommandPCFGSetParam", i), set[i], setTips[i]);
        // The loop index doubles as the PinConfigSet value: 0 is the pair applyDetailView shows by
        // activeButtons, 1 the pair it shows by permanentButtons.
        const auto which = static_cast<PinConfigSet>(i);
        connect(m_getParam[i], &QPushButton::clicked, this, [this, which] { readConfig(which); });
        connect(m_setParam[i], &QPushButton::clicked, this, [this, which] { writeConfig(which); });
    }
    // A loop of its own, so that both read buttons stand above both write buttons; adding them
    // while they are created would alternate the two kinds.
    for (QPushButton* b : {m_getParam[0], m_getParam[1], m_setParam[0], m_setParam[1]}) row->addWidget(b);
    row->addStretch(1);
    return box;
}

// Gives null for a control that no addBox call has registered.
NumberField* PinConfigPages::field(const char* control) const {
    auto it = m_fields.find(control);
    return it == m_fields.end() ? nullptr : it->second;
}

// ---- showing

void PinConfigPages::showConfigurationPage() {
    // The free function of the same name works out what to show, and this method only copies the
    // result into the widgets. The tarvex:: prefix is needed, because the unqualified name would
    // find this member instead.
    const ConfigurationStore& store = m_host.board().store;
    const PinConfigView v = tarvex::showConfigurationPage(store, store.currentPin);
    // Without a page for the pin's type, the user gets the message and the widgets keep what they
    // showed before.
    if (!v.page) {
        m_host.prompts().inform(v.unknownMessage, PromptIcon::None);
        return;
    }
    {
        // Without the blocker, changing the tab would run choosePage, which edits the pin record
        // and then calls this method again. The inner scope ends the block before the boxes are
        // filled.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(static_cast<int>(*v.page));
    }
    for (const ParameterBoxValue& b : v.boxes) {
        NumberField* f = field(b.box->control);
        f->setValue(b.shown);
        f->lineEdit()->setModified(false);  // what the store holds is nothing pending
    }
    switch (*v.page) {
    case PinConfigPage::Servo: {
        // Without the blocker, setValue would run servoSliderChanged and start a live job merely
        // because a pin is being shown.
        const QSignalBlocker blockSlider(m_sliderServo);
        // The range has to be an id that makeOptions assigned, since button() returns null for any
        // other number.
        m_servoRange->button(v.servoFlags.range)->setChecked(true);
        m_autoSuspend->setChecked(v.servoFlags.autoSuspend);
        m_suspended->setChecked(v.servoFlags.suspended);
        m_initialised->setChecked(v.servoFlags.initialised);
        m_servoWarning->setVisible(v.hardwareWarning);
        // Set by hand, because the blocked slider does not update the text through
        // servoSliderChanged.
        m_textPosition->setText(QString::number(v.servoPosition));
        m_sliderServo->setValue(v.servoPosition);
        break;
    }
    case PinConfigPage::Pwm: {
        // As for the servo: showing the stored level must not start a live job through
        // pwmSliderChanged.
        const QSignalBlocker blockSlider(m_sliderPwm);
        m_pwmInverted->setChecked(v.pwmInverted);
        m_driveMode->button(v.pwmFlags.driveMode)->setChecked(true);
        m_accelMode->button(v.pwmFlags.accelMode)->setChecked(true);
        m_sliderPwm->setValue(v.pwmLevel);
        m_textPwmLevel->setText(QString::number(v.pwmLevel));
        break;
    }
    case PinConfigPage::Input:
        m_inputInvert->setChecked(v.inputLowActive);
        m_inputWarning->setVisible(v.hardwareWarning);
        break;
    case PinConfigPage::Clear: break;
    }
}

// Expert mode is read from the store at the time of the call, so a change of it shows here only
// after another call.
void PinConfigPages::applyDetailView(bool showDetails) {
    const PinConfigVisibility v = pinConfigVisibility(showDetails, m_host.board().store.expertMode);
    m_tabs->setVisible(v.tabs);
    m_getParam[0]->setVisible(v.activeButtons);
    m_setParam[0]->setVisible(v.activeButtons);
    m_getParam[1]->setVisible(v.permanentButtons);
    m_setParam[1]->setVisible(v.permanentButtons);
}

// ---- edits

void PinConfigPages::editPin(std::function<void(PinRecord&)> edit, std::function<void()> then) {
    // A current pin of kPinCount or more falls back to record 0, which keeps the index below the
    // array's size. The number is captured by value, so a queued edit still goes to the pin it was
    // made for when another pin is selected meanwhile.
    const int pin = m_host.board().store.currentPin < kPinCount ? m_host.board().store.currentPin : 0;
    // With no job running, the edit and its follow-up are finished when editPin returns. Otherwise
    // both come later, so a caller must not count on the store being changed after the call. For
    // the same reason edits carry copied values and do not read widgets.
    if (!m_host.boardBusy()) {
        edit(m_host.board().store.pins[static_cast<std::size_t>(pin)]);
        if (then) then();
        return;
    }
    // A job still owns the store: the edit waits its turn behind it.
    m_host.runBoardJob([pin, edit = std::move(edit)](BoardContext& c) { edit(c.store.pins[static_cast<std::size_t>(pin)]); },
                       std::move(then));
}

void PinConfigPages::choosePage(int index) {
    // The tab widget reports -1 when it has no current tab; that must not be cast to a page.
    if (index < 0 || index >= kPinConfigPageCount) return;
    const auto page = static_cast<PinConfigPage>(index);
    // The page is shown as the follow-up, so the widgets are filled from the record after
    // chooseConfigurationPage has changed it, even when the edit had to wait.
    editPin([page](PinRecord& r) { chooseConfigurationPage(r, page); }, [this] { showConfigurationPage(); });
}

void PinConfigPages::boxCommitted(const PinParameterBox& box, int value) {
    // The value is handed on below, so commitAll must not find the box pending and commit it a
    // second time.
    if (NumberField* f = field(box.control)) f->lineEdit()->setModified(false);
    // Capturing box by reference binds to the table row itself, not to this function's parameter,
    // so a queued edit works for as long as the row exists.
    editPin([&box, value](PinRecord& r) {
        // A box left after its page was replaced (another tab, another type)
        // must not write into a configuration it does not belong to.
        if (pageMatchesType(box.page, r.pinConfig[0])) storeParameter(r, box, value);
    });
}

void PinConfigPages::boxTextEdited(const PinParameterBox& box, const QString& text) {
    // The text is copied into the closure because a queued edit runs after this call has returned.
    // The box keeps its modified mark, so commitAll still treats it as pending.
    editPin([&box, t = text.toStdString()](PinRecord& r) {
        if (pageMatchesType(box.page, r.pinConfig[0])) parameterTextEdited(r, box, t);
    });
}

void PinConfigPages::commitAll() {
    // Looks only at boxes belonging to the tab on screen; text pending on another tab is left
    // alone.
    const int tab = m_tabs->currentIndex();
    if (tab < 0 || tab >= kPinConfigPageCount) return;
    // Only what was typed is pending: a box that shows the store is not
    // committed again, so a value it cannot show stays as it is stored.
    for (const PinParameterBox* b : commitAllBoxes(static_cast<PinConfigPage>(tab))) {
        NumberField* f = field(b->control);
        if (!f->lineEdit()->isModified()) continue;
        f->commitTyped();
        // Cleared here as well, so the box does not stay pending if commitTyped ends without a
        // committed signal.
        f->lineEdit()->setModified(false);
    }
}

void PinConfigPages::servoFlagsClicked() {
    // checkedId() is -1 while no option is checked; max turns that into option 0.
    const int range = std::max(0, m_servoRange->checkedId());
    const bool autoSuspend = m_autoSuspend->isChecked();
    const bool suspended = m_suspended->isChecked();
    // Range and both flags go together, whichever was clicked. They are read from the widgets
    // before this call, so the closure holds three plain values.
    editPin([=](PinRecord& r) { editServoFlags(r, range, autoSuspend, suspended); });
    // Every edit clears "Servo Initialised" in the store; show it so.
    m_initialised->setChecked(false);
}

void PinConfigPages::pwmModesClicked() {
    // Both groups are read for a click in either one, because editPwmModes takes the two modes
    // together; -1 for an unchecked group becomes 0.
    const int drive = std::max(0, m_driveMode->checkedId());
    const int accel = std::max(0, m_accelMode->checkedId());
    editPin([=](PinRecord& r) { editPwmModes(r, drive, accel); });
}

void PinConfigPages::pwmInvertedClicked(bool checked) {
    editPin([checked](PinRecord& r) { editPwmInverted(r, checked); });
}

void PinConfigPages::inputLowActiveClicked(bool checked) {
    editPin([checked](PinRecord& r) { editInputLowActive(r, checked); });
}

void PinConfigPages::initialLevelFromSlider() {
    const int v = m_sliderPwm->value();
    // editPin gets no follow-up here, so the box is updated directly instead of through
    // showConfigurationPage.
    field("TextPWMInitLevel")->setValue(v);
    // The tarvex:: prefix picks the free function that changes the record; the plain name would
    // find this method.
    editPin([v](PinRecord& r) { tarvex::initialLevelFromSlider(r, v); });
}

void PinConfigPages::initialPositionFromSlider() {
    const int v = m_sliderServo->value();
    field("TextSrvInitPos")->setValue(v);
    editPin([v](PinRecord& r) { tarvex::initialPositionFromSlider(r, v); });
}

// ---- the board

void PinConfigPages::readConfig(PinConfigSet set) {
    // Taken at the click, so the job reads this pin even if another one is selected before it
    // runs.
    const int pin = m_host.board().store.currentPin;
    // Shared by the job, which writes it, and the follow-up, which reads it. A plain bool captured
    // by value would leave each closure with its own copy. It starts false, so the page is redrawn
    // only after a read that succeeded.
    auto ok = std::make_shared<bool>(false);
    m_host.runBoardJob([set, pin, ok](BoardContext& c) { *ok = succeeded(readPinConfig(c.session, set, pin)); },
                       [this, ok] {
                           // A failed read has said why; the page stays as it was.
                           if (*ok) showConfigurationPage();
                       });
}

void PinConfigPages::writeConfig(PinConfigSet set) {
    // Has to come before the job is started: text still pending in a box becomes an edit of the
    // store first, and the write then sends the store with it.
    commitAll();
    const int pin = m_host.board().store.currentPin;
    m_host.runBoardJob([set, pin](BoardContext& c) { writePinConfig(c.session, set, pin); },
                       // A servo's flags are kept as they were sent (without
                       // "Servo Initialised"): show the store as it is now.
                       [this] { showConfigurationPage(); });
}

// ---- live controls

void PinConfigPages::runLive(std::function<void(LiveControl&)> action, bool showResult) {
    // Takes a copy of both live rows, whichever one the action is about, because the live state
    // holds both and the results are written back for both.
    LiveInputs in;
    in.textPwmLevel = m_textPwmLevel->text().toStdString();
    in.sliderPwm = m_sliderPwm->value();
    in.pwmSlow = m_pwmSlow->isChecked();
    in.pwmFocus = m_sliderPwm->hasFocus();
    in.textPosition = m_textPosition->text().toStdString();
    in.sliderServo = m_sliderServo->value();
    in.servoDynamic = m_servoDynamic->isChecked();
    in.servoFocus = m_sliderServo->hasFocus();
    // Filled by the job and read by the follow-up, so both closures hold the same object and it
    // lives until the later of them is gone.
    auto result = std::make_shared<LiveResult>();
    m_host.runBoardJob(
        [in, action = std::move(action), result](BoardContext& c) {
            // The widgets are the controls' working copy; the job takes them
            // along so that it never reads a widget from the board thread.
            LiveControlState& st = c.live.state();
            st.textPwmLevel = in.textPwmLevel;
            st.sliderPwm = in.sliderPwm;
            // The cast keeps only the low eight bits: 255 stays 255, but 300 would become 44. The
            // PWM slider's range therefore has to stay within 0 to 255.
            st.pwmLevel = static_cast<uint8_t>(in.sliderPwm);
            st.checkPwmSlow = in.pwmSlow;
            st.sliderPwmLive = in.pwmFocus;
            st.textPosition = in.textPosition;
            st.sliderServo = in.sliderServo;
            // The servo slider's range has to fit into 16 bits with sign, -32768 to 32767, for the
            // same reason.
            st.servoPosition = static_cast<int16_t>(in.sliderServo);
            st.checkSrvDynamic = in.servoDynamic;
            st.sliderServoLive = in.servoFocus;
            // Runs only after the whole state is filled; earlier it would act on the values of a
            // previous job.
            action(c.live);
            *result = {st.textPwmLevel, st.sliderPwm, st.textPosition, st.sliderServo};
        },
        [this, result, showResult] {
            if (!showResult) return;
            // Without the blockers, putting the results back would run the slider handlers, and
            // each of them would start another live job.
            const QSignalBlocker a(m_sliderPwm);
            const QSignalBlocker b(m_sliderServo);
            m_textPwmLevel->setText(QString::fromStdString(result->textPwmLevel));
            m_sliderPwm->setValue(result->sliderPwm);
            m_textPosition->setText(QString::fromStdString(result->textPosition));
            m_sliderServo->setValue(result->sliderServo);
        });
}

void PinConfigPages::pwmLevelClicked() {
    // Shows the result, because the job may bring the typed level to a bound and move the slider
    // to match.
    runLive([](LiveControl& l) { l.pwmLevelButton(); }, true);
}

void PinConfigPages::pwmJumpClicked() {
    // Leaves the text and the slider as they are when the job is done.
    runLive([](LiveControl& l) { l.pwmJumpButton(); }, false);
}

void PinConfigPages::pwmSliderChanged(int value) {
    // The box follows the slider at once; a slider being dragged is not
    // moved back by the results of the jobs it started.
    m_textPwmLevel->setText(QString::number(value));
    // Comes after the text is set, because runLive copies the widgets before it returns; the other
    // way round, the job would get the previous text.
    runLive([value](LiveControl& l) { l.pwmSliderChanged(value); }, false);
}

void PinConfigPages::servoLevelClicked() {
    runLive([](LiveControl& l) { l.servoLevelButton(); }, true);
}

void PinConfigPages::servoJumpClicked() {
    runLive([](LiveControl& l) { l.servoJumpButton(); }, false);
}

void PinConfigPages::servoSliderChanged(int value) {
    // Set before runLive, as for the PWM slider, so that the job's copy of text and slider agree.
    m_textPosition->setText(QString::number(value));
    runLive([value](LiveControl& l) { l.servoSliderChanged(value); }, false);
}

}  // namespace tarvex::ui
