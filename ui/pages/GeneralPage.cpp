/*
 * Builds the general settings page from a table of field rows, looked up by name, that supply
 * captions, ranges, texts, commits and visibility rules. An edit of a number, a plain check box or
 * an option group is committed by its row to the configuration store and then passes through
 * committed(), which redraws what the edit may have moved. The LED rows, the ID string and the
 * baud rate have shorter paths of their own. Board buttons run transactions as host jobs that
 * record which displays need a refresh. refresh() draws the page from the store, walking the lists
 * of bindings that were filled while the frames were built.
 */
#include "GeneralPage.h"

#include "AddressAllocation.h"
#include "BoardContext.h"
#include "GeneralItemEncoding.h"
#include "GeneralTransactions.h"
#include "NumberField.h"
#include "PageHost.h"
#include "StoreText.h"
#include "WindowMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string>
#include <string_view>

namespace tarvex::ui {

namespace {

// indexed("FrameGen", 3) gives "FrameGen(3)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// An empty name leaves the object name unset, which is what a row without a label name leads to.
QLabel* label(const QString& text, const QString& name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

// The id is what idClicked later reports and what the row commits, so it has to be the same number
// that the row's value() returns for this option.
QRadioButton* option(QButtonGroup* group, int id, const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    group->addButton(b, id);
    return b;
}

// Two buttons under a frame's fields.
QHBoxLayout* buttonRow(QPushButton* read, QPushButton* write) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(read);
    row->addWidget(write);
    return row;
}

// The blocker puts back the state it found. Called from within refresh(), where the box is already
// blocked, this leaves the box blocked on return.
void checkSilently(QAbstractButton* b, bool on) {
    const QSignalBlocker block(b);
    b->setChecked(on);
}

// An unknown name ends the program through qFatal, so callers need no null test and a misspelt
// name shows up as soon as it is looked up. The page keeps references and pointers to the rows, so
// the rows must stay at their addresses for as long as the page lives.
const GeneralFieldRow& field(const char* name) {
    const GeneralFieldRow* row = generalPageField(name);
    if (!row) qFatal("no field row named %s", name);
    return *row;
}

// A null pointer becomes an empty string, so a row may leave out a caption, label or spinner name.
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The caption label of a field, as its row names it.
QLabel* fieldLabel(const char* name, QWidget* parent) {
    const GeneralFieldRow& row = field(name);
    return label(text(row.caption), text(row.label), parent);
}

// Unchanged keeps the colour of the last call, so a red label stays red. A colour other than red
// clears the style sheet, which brings back the inherited text colour.
void setLabelColour(QLabel* l, LabelColour c) {
    if (c == LabelColour::Unchanged) return;
    l->setStyleSheet(c == LabelColour::Red ? QStringLiteral("color: red;") : QString());
}

}  // namespace

// Building the frames fills the binding lists that refresh() walks. The constructor does not draw
// the stored values itself, so the controls hold no settings until refresh() is called.
GeneralPage::GeneralPage(PageHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("GeneralPage");
    auto* page = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(label(tr("Firmware Version:"), "LabelGenVersion", this));
    m_versionString = label(tr("Unknown"), "LabelGenVersionString", this);
    // The width of a long version text plus 8 pixels is reserved, so replacing "Unknown" does not
    // shift the button beside it.
    m_versionString->setMinimumWidth(m_versionString->fontMetrics().horizontalAdvance("127.127.127.127") + 8);
    top->addWidget(m_versionString);
    QPushButton* version = button("CommandGenVersion", tr("Request Version"), this);
    top->addWidget(version);
    top->addStretch(1);
    QPushButton* erase = button("CommandGenEraseFlash", tr("Erase Flash"), this);
    top->addWidget(erase);
    page->addLayout(top);

    // Three columns: the ID and hardware frames are stacked in the first, and the LED frame runs
    // under the first two, with the serial frame beside it.
    auto* frames = new QGridLayout;
    auto* first = new QVBoxLayout;
    first->addWidget(buildIdFrame());
    first->addWidget(buildHardwareFrame());
    frames->addLayout(first, 0, 0);
    frames->addWidget(buildDccFrame(), 0, 1);
    frames->addWidget(buildAddressingFrame(), 0, 2);
    frames->addWidget(buildLedFrame(), 1, 0, 1, 2);
    frames->addWidget(buildSerialFrame(), 1, 2);
    frames->setColumnStretch(0, 1);
    frames->setColumnStretch(1, 1);
    frames->setColumnStretch(2, 1);
    page->addLayout(frames);
    page->addStretch(1);

    bindTransaction(version, [](BoardSession& s) { readVersion(s); });
    // The erase asks twice; the questions come to this thread from the job.
    bindTransaction(erase, [](BoardSession& s) { eraseConfiguration(s); });
}

QPushButton* GeneralPage::button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The transaction is copied into the click handler and from there into the job, so the job holds
// neither the page nor the button. The two refreshes are recorded after the transaction has
// returned; if it throws, they are not added here. Nothing is drawn inside the job.
void GeneralPage::bindTransaction(QPushButton* b, std::function<void(BoardSession&)> transaction) {
    connect(b, &QPushButton::clicked, this, [this, transaction] {
        m_host.runBoardJob([transaction](BoardContext& board) {
            transaction(board.session);
            board.session.refreshes.add(Refresh::GeneralPage);
            board.session.refreshes.add(Refresh::AddressDisplays);
        });
    });
}

// The store is asked for at each use, so a handler works on the one the host gives at that moment
// and not on one remembered from construction.
ConfigurationStore& GeneralPage::live() { return m_host.store(); }


// ------------------------------------------------------------------ binder

NumberField* GeneralPage::numberField(const char* name, QWidget* parent) {
    // The handlers below capture this reference by reference, which binds them to the table row
    // itself and not to the local name. They stay valid after the function returns because the row
    // outlives the page.
    const GeneralFieldRow& row = field(name);
    auto* f = new NumberField(text(row.name), text(row.spinner), parent);
    // With a step function in the row, the field does not work out the next value itself. It
    // reports the spinner's movement as a delta through stepped, and the row applies that to the
    // store.
    if (row.step) f->setSteps(NumberField::Steps::Delegated);
    // The row's address is the key by which showNumber finds this field again.
    m_numbers.push_back({&row, f});
    connect(f, &NumberField::committed, this, [this, &row](int value) {
        row.commit(live(), 0, value);
        committed(row);
    });
    if (row.step)
        connect(f, &NumberField::stepped, this, [this, &row](int delta) {
            row.step(live(), delta);
            committed(row);
        });
    // Rows with a visibility rule are listed here and shown or hidden together by showVisibility.
    if (row.visible) m_shown.emplace_back(&row, f);
    return f;
}

QCheckBox* GeneralPage::checkBox(const char* name, int index, QWidget* parent) {
    const GeneralFieldRow& row = field(name);
    // A list of captions wins and must then have an entry for index. Without one, a single box
    // takes the row's caption, while the boxes of a larger row stay bare and leave that caption to
    // a heading made by fieldLabel.
    const char* caption = !row.captions.empty() ? row.captions[std::size_t(index)] : row.count == 1 ? row.caption : nullptr;
    auto* box = new QCheckBox(text(caption), parent);
    box->setObjectName(QString::fromStdString(generalControlName(row, index)));
    // LED boxes leave here, so they enter neither m_checks nor m_shown. Their state depends on the
    // whole row and is drawn by showLedRow.
    if (row.control == GeneralControl::LedRow) {
        // The string_view makes this a comparison of the characters and not of two pointers. An
        // LED row with another name counts as orange.
        const bool green = std::string_view(row.name) == "CheckLCGreen";
        connect(box, &QCheckBox::clicked, this, [this, green, index](bool on) { ledClicked(green, index, on); });
        return box;
    }
    m_checks.push_back({&row, index, box});
    // clicked is not sent by setChecked, so drawing a box does not bring up the question in
    // checkClicked. The box is passed along so that it can be put back to the stored value.
    connect(box, &QCheckBox::clicked, this, [this, &row, index, box](bool on) { checkClicked(row, index, box, on); });
    if (row.visible) m_shown.emplace_back(&row, box);
    return box;
}

QButtonGroup* GeneralPage::optionGroup(const char* name, QHBoxLayout* line, QWidget* parent) {
    const GeneralFieldRow& row = field(name);
    // The group belongs to the page, while its buttons belong to the frame.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < int(row.options.size()); ++i) {
        // The position i names the control, but o.id is what gets committed. The two may differ,
        // so an option's place in the row must not be taken for its value.
        const GeneralOption& o = row.options[std::size_t(i)];
        line->addWidget(option(group, o.id, text(o.caption), QString::fromStdString(generalControlName(row, i)), parent));
    }
    line->addStretch(1);
    m_options.push_back({&row, group});
    connect(group, &QButtonGroup::idClicked, this, [this, &row](int id) {
        row.commit(live(), 0, id);
        committed(row);
    });
    return group;
}

void GeneralPage::checkClicked(const GeneralFieldRow& row, int index, QCheckBox* box, bool ticked) {
    ConfigurationStore& store = live();
    // The tests run from left to right: clearing a box asks nothing, and the prompt appears only
    // if the row's rule calls for it. An answer other than Ok turns the tick into a clear, which
    // is still committed as 0.
    if (ticked && row.confirmTick && row.confirmTick(store) &&
        m_host.prompts().ask(msg::kPellamFlexWarning, PromptButtons::OkCancel, PromptIcon::Exclamation) !=
            PromptAnswer::Ok)
        ticked = false;
    row.commit(store, index, ticked ? 1 : 0);
    // Qt has already changed the box when clicked arrives. Drawing it from the store takes back a
    // refused tick and also shows the result if the commit settled on another value.
    checkSilently(box, row.value(store, index) != 0);
    committed(row);
}

// After a user commit: the control shows the stored value again, the fields
// whose range or value the commit moved are drawn, the rows' visibility is
// applied, then the displays the row names.
void GeneralPage::committed(const GeneralFieldRow& row) {
    // Check boxes were already put back by checkClicked, and an option button keeps the state the
    // click gave it.
    if (row.control == GeneralControl::Number) showNumber(row);
    for (const char* other : row.redraws) showNumber(field(other));
    showVisibility();
    // With no displays named by the row, the host is not called at all.
    if (!row.after.empty()) m_host.applyRefreshes(row.after);
}

void GeneralPage::showNumber(const GeneralFieldRow& row) {
    const ConfigurationStore& store = live();
    for (const BoundNumber& n : m_numbers) {
        // Rows are compared by address, so the argument must be the table's own row and not a
        // copy. A row without a bound field passes through with no effect.
        if (n.row != &row) continue;
        // Typing and the spinner may have different limits. Both are set before the text, so the
        // value is shown against the ranges that fit the present store.
        const FieldRange typed = row.typedRange(store);
        const FieldRange spin = row.spinnerRange(store);
        n.field->setTypedRange(typed.min, typed.max);
        n.field->setSpinnerRange(spin.min, spin.max);
        n.field->setText(fromStoreText(row.text(store)));
    }
}

void GeneralPage::showVisibility() {
    const ConfigurationStore& store = live();
    // One row can appear with several widgets, as the Pellam address does with its field and its
    // caption, and these change together because they ask the same rule.
    for (const auto& [row, w] : m_shown) w->setVisible(row->visible(store));
}

// ------------------------------------------------------------------ frames

QGroupBox* GeneralPage::buildIdFrame() {
    auto* f = new QGroupBox(tr("ID String"), this);
    f->setObjectName(indexed("FrameGen", 0));
    auto* grid = new QGridLayout(f);
    grid->addWidget(fieldLabel("TextGenIDString", f), 0, 0);
    m_idString = new QLineEdit(f);
    m_idString->setObjectName("TextGenIDString");
    // Room for twelve wide letters, so a full ID string can be read without scrolling.
    m_idString->setMinimumWidth(m_idString->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));
    // The board holds twelve characters: more is refused as it is typed, not cut off at Write String.
    m_idString->setMaxLength(int(kIdStringMaxLength));
    m_idString->setToolTip(QStringLiteral("At most %1 characters, plain ASCII (what the board holds)").arg(kIdStringMaxLength));
    // Without this notice a refused character would simply not appear, and the user would not
    // learn why.
    connect(m_idString, &QLineEdit::inputRejected, this, [this] {
        showFieldNotice(m_idString, QStringLiteral("ID String holds at most %1 characters: the rest was refused")
                                        .arg(kIdStringMaxLength));
    });
    grid->addWidget(m_idString, 0, 1);
    QPushButton* read = button("CommandGenIDRead", tr("Read String"), f);
    QPushButton* write = button("CommandGenIDWrite", tr("Write String"), f);
    grid->addLayout(buttonRow(read, write), 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    // textEdited comes from the user's typing and not from setText, so refresh() does not write
    // back. The store follows each edit, which means the write button needs no commit first. The
    // field is not redrawn here, so the cursor stays where the user is typing.
    connect(m_idString, &QLineEdit::textEdited, this, [this](const QString& typed) {
        field("TextGenIDString").commitText(live(), toStoreText(typed));
    });
    bindTransaction(read, [](BoardSession& s) { readIdString(s); });
    bindTransaction(write, [](BoardSession& s) { writeIdString(s); });
    return f;
}

QGroupBox* GeneralPage::buildDccFrame() {
    auto* f = new QGroupBox(tr("DCC"), this);
    f->setObjectName(indexed("FrameGen", 1));
    auto* grid = new QGridLayout(f);
    grid->addWidget(fieldLabel("TextGenDCCAddress", f), 0, 0);
    m_dccAddress = numberField("TextGenDCCAddress", f);
    grid->addWidget(m_dccAddress, 0, 1);
    m_dccOutput = label(QString(), "LabelGenDCCOutput", f);
    // The label starts empty and gets its text from refreshAddressRanges. Reserving the width of a
    // long sample keeps the frame from changing size as the range changes.
    m_dccOutput->setMinimumWidth(m_dccOutput->fontMetrics().horizontalAdvance("Output 2044 .. OVFLOW"));
    grid->addWidget(m_dccOutput, 0, 2);
    grid->addWidget(fieldLabel("TextGenXDCCAddress", f), 1, 0);
    m_xdccAddress = numberField("TextGenXDCCAddress", f);
    grid->addWidget(m_xdccAddress, 1, 1);
    m_xdccOutput = label(QString(), "LabelGenXDCCOutput", f);
    m_xdccOutput->setMinimumWidth(m_xdccOutput->fontMetrics().horizontalAdvance("Output 2046 .. OVERFLOW"));
    grid->addWidget(m_xdccOutput, 1, 2);

    grid->addWidget(fieldLabel("OptGenDCC_PRP", f), 2, 0);
    auto* rrow = new QHBoxLayout;
    // optionGroup adds its buttons and a closing stretch to rrow, which then takes a line of its
    // own under the caption.
    m_packetRetention = optionGroup("OptGenDCC_PRP", rrow, f);
    grid->addLayout(rrow, 3, 0, 1, 3);
    m_bpsi = checkBox("ChkGenDCC_BPSI", 0, f);
    m_allow0 = checkBox("ChkGenDCCAllow0", 0, f);
    grid->addWidget(m_bpsi, 4, 0, 1, 3);
    grid->addWidget(m_allow0, 5, 0, 1, 3);
    QPushButton* read = button("CommandGenDCCRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandGenDCCWrite", tr("Write Settings"), f);
    grid->addLayout(buttonRow(read, write), 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);

    bindTransaction(read, [](BoardSession& s) { readDccSettings(s); });
    bindTransaction(write, [](BoardSession& s) { writeDccSettings(s); });
    return f;
}

QGroupBox* GeneralPage::buildAddressingFrame() {
    auto* f = new QGroupBox(tr("Serial Addressing Options"), this);
    f->setObjectName(indexed("FrameGen", 2));
    auto* col = new QVBoxLayout(f);
    m_native = checkBox("CheckGenTarvexNative", 0, f);
    m_pellamFlex = checkBox("CheckGenPellamaddr", 0, f);
    col->addWidget(m_native);
    auto* flexRow = new QHBoxLayout;
    flexRow->addWidget(m_pellamFlex);
    m_pellamStart = fieldLabel("TextGenPellamaddr", f);
    m_pellamAddress = numberField("TextGenPellamaddr", f);
    // The caption is added by hand so that it disappears together with its field. There is no test
    // for a visibility rule here as there is in numberField, so this row must have one.
    m_shown.emplace_back(&field("TextGenPellamaddr"), m_pellamStart);
    flexRow->addStretch(1);
    flexRow->addWidget(m_pellamStart);
    flexRow->addWidget(m_pellamAddress);
    col->addLayout(flexRow);

    col->addWidget(fieldLabel("CheckGenXGM", f));
    auto* mask = new QGridLayout;
    mask->setHorizontalSpacing(2);
    // Number and box share column m, so the digit above a box is the index its commit receives.
    // The row's count sets how many there are.
    for (int m = 0; m < field("CheckGenXGM").count; ++m) {
        auto* number = label(QString::number(m), indexed("LabelGenXGM", m), f);
        number->setAlignment(Qt::AlignHCenter);
        mask->addWidget(number, 0, m, Qt::AlignHCenter);
        mask->addWidget(checkBox("CheckGenXGM", m, f), 1, m, Qt::AlignHCenter);
    }
    col->addLayout(mask);
    auto* xrow = new QHBoxLayout;
    xrow->addWidget(fieldLabel("TextGenXaddr", f));
    m_moduleXaddr = numberField("TextGenXaddr", f);
    xrow->addWidget(m_moduleXaddr);
    xrow->addStretch(1);
    col->addLayout(xrow);
    QPushButton* read = button("CommandGenAddrRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandGenAddrWrite", tr("Write Settings"), f);
    col->addLayout(buttonRow(read, write));
    col->addStretch(1);

    // The read sets SuppressChangeEvents itself, so its boxes ask nothing.
    bindTransaction(read, [](BoardSession& s) { readAddressSettings(s); });
    bindTransaction(write, [](BoardSession& s) { writeAddressSettings(s); });
    return f;
}

QGroupBox* GeneralPage::buildLedFrame() {
    auto* f = new QGroupBox(tr("LED Control"), this);
    f->setObjectName(indexed("FrameGen", 3));
    auto* grid = new QGridLayout(f);
    // Green in the first two columns, orange in the last two, four boxes each.
    grid->addWidget(fieldLabel("CheckLCGreen", f), 0, 0, 1, 2);
    grid->addWidget(fieldLabel("CheckLCOrange", f), 0, 2, 1, 2);
    // Box i goes to row 1 + i % 4. Box 5, for example, is in row 2: in column 5 / 4 = 1 if green,
    // and in column 2 + 1 = 3 if orange.
    for (int i = 0; i < 8; ++i) {
        m_green[i] = checkBox("CheckLCGreen", i, f);
        m_orange[i] = checkBox("CheckLCOrange", i, f);
        grid->addWidget(m_green[i], 1 + i % 4, i / 4);
        grid->addWidget(m_orange[i], 1 + i % 4, 2 + i / 4);
    }
    // Tab through the green boxes, then the orange ones, as they stand.
    for (int i = 1; i < 8; ++i) QWidget::setTabOrder(m_green[i - 1], m_green[i]);
    // Joins the green chain to the orange one. The boxes were made in turn, green then orange, and
    // without these calls Tab would jump between the colours.
    QWidget::setTabOrder(m_green[7], m_orange[0]);
    for (int i = 1; i < 8; ++i) QWidget::setTabOrder(m_orange[i - 1], m_orange[i]);
    QPushButton* read = button("CommandLCRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandLCWrite", tr("Write Settings"), f);
    grid->addLayout(buttonRow(read, write), 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    bindTransaction(read, [](BoardSession& s) { readLedConfig(s); });
    bindTransaction(write, [](BoardSession& s) { writeLedConfig(s); });
    return f;
}

QGroupBox* GeneralPage::buildHardwareFrame() {
    auto* f = new QGroupBox(tr("Hardware Config"), this);
    f->setObjectName(indexed("FrameGen", 4));
    auto* grid = new QGridLayout(f);
    // The heading is one line whose spacing lines up in a fixed-width font.
    m_hwcHeading = label(QString::fromStdString(hardwarePinHeading(1)), "LabelGenHWCPin", f);
    m_hwcHeading->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    grid->addWidget(m_hwcHeading, 0, 0, 1, 5);
    grid->addWidget(fieldLabel("ChkGenHWCSink", f), 1, 0);
    grid->addWidget(fieldLabel("ChkGenHWCSource", f), 2, 0);
    // One column per group of eight pins; sink and source of a group are made in turn.
    for (int i = 0; i < field("ChkGenHWCSink").count; ++i) {
        // Column 0 holds the two captions, so group i stands in column i + 1, with its sink box
        // above its source box.
        QCheckBox* sink = checkBox("ChkGenHWCSink", i, f);
        QCheckBox* source = checkBox("ChkGenHWCSource", i, f);
        grid->addWidget(sink, 1, i + 1, Qt::AlignHCenter);
        grid->addWidget(source, 2, i + 1, Qt::AlignHCenter);
    }
    QPushButton* read = button("CommandGenHWCRead", tr("Read Config"), f);
    QPushButton* write = button("CommandGenHWCWrite", tr("Write Config"), f);
    grid->addLayout(buttonRow(read, write), 3, 0, 1, 5);
    grid->setRowStretch(4, 1);
    // The pin configuration page is refreshed as well, because a read may bring in hardware
    // settings that it depends on. This is added ahead of the two refreshes that bindTransaction
    // records.
    bindTransaction(read, [](BoardSession& s) {
        readHardwareConfig(s);
        s.refreshes.add(Refresh::PinConfigPage);
    });
    bindTransaction(write, [](BoardSession& s) { writeHardwareConfig(s); });
    return f;
}

QGroupBox* GeneralPage::buildSerialFrame() {
    auto* f = new QGroupBox(tr("Serial Port"), this);
    f->setObjectName(indexed("FrameGen", 5));
    auto* grid = new QGridLayout(f);
    m_serialEnable = checkBox("CheckGenSerialEnable", 0, f);
    grid->addWidget(m_serialEnable, 0, 0, 1, 2);
    grid->addWidget(fieldLabel("ComboGenBaud", f), 1, 0);
    m_baud = new QComboBox(f);
    m_baud->setObjectName("ComboGenBaud");
    // The items carry no ids: the position in this list is the value committed and the value
    // refresh() selects, so the order of the options matters.
    for (const GeneralOption& rate : field("ComboGenBaud").options) m_baud->addItem(text(rate.caption));
    grid->addWidget(m_baud, 1, 1);

    // Takes the group pointer by reference, so that the member passed in receives the new group.
    auto addOptions = [&](int row, const char* name, QButtonGroup*& group) {
        grid->addWidget(fieldLabel(name, f), row, 0);
        auto* line = new QHBoxLayout;
        group = optionGroup(name, line, f);
        grid->addLayout(line, row, 1);
    };
    addOptions(2, "OptionGenSerialDatabits", m_dataBits);
    addOptions(3, "OptionGenSerialParity", m_parity);
    addOptions(4, "OptionGenSerialStop", m_stopBits);
    QPushButton* read = button("CommandGenSerialRead", tr("Read Settings"), f);
    QPushButton* write = button("CommandGenSerialWrite", tr("Write Settings"), f);
    grid->addLayout(buttonRow(read, write), 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    // activated comes from a choice by the user and not from setCurrentIndex. The row is committed
    // directly, without committed(), so redraws or displays named in it would not be acted on
    // here.
    connect(m_baud, &QComboBox::activated, this, [this](int i) {
        field("ComboGenBaud").commit(live(), 0, i);
    });
    bindTransaction(read, [](BoardSession& s) { readSerialSettings(s); });
    bindTransaction(write, [](BoardSession& s) { writeSerialSettings(s); });
    return f;
}

// ------------------------------------------------------------------ LED rows

void GeneralPage::ledClicked(bool green, int box, bool ticked) {
    // A click on one LED box may change others, so the new state is worked out from the whole row:
    // the stored function bits and whether the default is shown, together with the box and its new
    // tick.
    const GeneralFieldRow& row = field(green ? "CheckLCGreen" : "CheckLCOrange");
    GeneralSettings& g = live().general;
    const uint8_t functions = green ? g.greenLedFunctions : g.orangeLedFunctions;
    bool& shown = green ? m_greenDefault : m_orangeDefault;
    const LedFunctionBoxes after = ledFunctionBoxClicked({functions, shown}, box, ticked);
    // Unlike a plain check box, this commits the complete set of function bits and not the 0 or 1
    // of the clicked box.
    row.commit(live(), box, after.functions);
    // The flag is a reference to the page's member and must be updated before showLedRow, which
    // reads it. It is kept on the page and not in the store.
    shown = after.defaultShown;
    showLedRow(green);
}

void GeneralPage::showLedRow(bool green) {
    const GeneralFieldRow& row = field(green ? "CheckLCGreen" : "CheckLCOrange");
    QCheckBox** boxes = green ? m_green : m_orange;
    const bool shown = green ? m_greenDefault : m_orangeDefault;
    // The function boxes come from the store, while the default box below follows the page's own
    // flag.
    for (int i = 0; i < kLedFunctionBoxes; ++i) checkSilently(boxes[i], row.value(live(), i) != 0);
    QCheckBox* def = boxes[kLedDefaultBox];
    const QSignalBlocker block(def);
    // A half tick stands for the default being shown. When it is not, the third state is switched
    // off again, so a click can only tick or clear the box.
    def->setTristate(shown);
    def->setCheckState(shown ? Qt::PartiallyChecked : Qt::Unchecked);
}

// ------------------------------------------------------------------ refresh

void GeneralPage::refresh() {
    const ConfigurationStore& store = live();
    const GeneralSettings& g = store.general;
    // The search goes down through the frames and so also reaches widgets nested inside the number
    // fields. Blocking them all first lets the values below be set in sequence without a handler
    // acting on a page that is half drawn.
    const QList<QWidget*> all = findChildren<QWidget*>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    blockers.reserve(std::size_t(all.size()));
    for (QWidget* w : all) blockers.push_back(std::make_unique<QSignalBlocker>(w));
    // A button group is a QObject but not a widget, so the search above does not find it and it
    // needs a blocker of its own.
    for (const BoundOptions& o : m_options) blockers.push_back(std::make_unique<QSignalBlocker>(o.group));

    m_versionString->setText(fromStoreText(g.firmwareVersion));
    const QString id = fromStoreText(field("TextGenIDString").text(store));
    // setText would move the cursor to the end and clear the undo history, so an unchanged text is
    // left alone, for instance when a refresh comes while the user is typing.
    if (m_idString->text() != id) m_idString->setText(id);

    for (const BoundNumber& n : m_numbers) showNumber(*n.row);
    for (const BoundCheck& c : m_checks) {
        c.box->setChecked(c.row->value(store, c.index) != 0);
        if (c.row->tooltip) c.box->setToolTip(QString::fromStdString(c.row->tooltip(store, c.index)));
    }
    // A stored value with no matching button gives null here, and the group then keeps the choice
    // it was showing.
    for (const BoundOptions& o : m_options)
        if (QAbstractButton* b = o.group->button(o.row->value(store, 0))) b->setChecked(true);
    const int baud = field("ComboGenBaud").value(store, 0);
    // A negative value means no entry to select, and the list keeps its present one; passing -1 on
    // would blank it.
    if (baud >= 0) m_baud->setCurrentIndex(baud);
    showVisibility();

    for (bool green : {true, false}) {
        bool& shown = green ? m_greenDefault : m_orangeDefault;
        // The default flag is not stored, so it is worked out again from the stored bits and its
        // previous value before the row is drawn.
        shown = ledDefaultShownOnRedraw(green ? g.greenLedFunctions : g.orangeLedFunctions, shown, m_ledRowsKnown);
        showLedRow(green);
    }
    // Replaces the heading made for base 1 during construction with one for the numbering base now
    // in the store.
    m_hwcHeading->setText(QString::fromStdString(hardwarePinHeading(store.numberingBase)));

    // Signals work again from here on. The step that follows sets labels and store values and does
    // not need them blocked.
    blockers.clear();
    refreshAddressRanges();
}

// This does more than draw: the first DCC output and the first XDCC address are written back to
// the store. dccFirstOutput is stored before the XDCC range is worked out from the same store, so
// that calculation starts from the new value; keep this order.
void GeneralPage::refreshAddressRanges() {
    ConfigurationStore& store = live();
    const DccOutputRange dcc = showDccOutputRange(store);
    store.dccFirstOutput = dcc.dccFirstOutput;
    m_dccOutput->setText(fromStoreText(dcc.label.text));
    setLabelColour(m_dccOutput, dcc.label.colour);
    const XdccOutputRange xdcc = showXdccOutputRange(store);
    store.xdccFirstAddress = xdcc.xdccFirstAddress;
    m_xdccOutput->setText(fromStoreText(xdcc.label.text));
    setLabelColour(m_xdccOutput, xdcc.label.colour);
}

}  // namespace tarvex::ui
