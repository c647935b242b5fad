/*
 * Builds the controls for one pin's event actions, for the transfers of the whole tables and for
 * the initial enable map, and ties them to the model reached through the host. A number committed
 * by the user goes into the model as text, the model settles it, and the box is drawn again from
 * the model, so the page shows the model's answer and not the raw entry. Board transfers are
 * handed to the host as jobs or named operations, and their results reach the boxes through
 * refreshEvents and refreshEnableMap. Both refreshes block the signals of the fields they fill, so
 * that drawing does not count as an edit.
 */
#include "pages/EventControlPage.h"

#include "BoardContext.h"
#include "EventControlTransactions.h"
#include "NumberField.h"
#include "PageHost.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvex::ui {

namespace {

// indexed("TextECon", 2) gives "TextECon(2)". The first arg fills %1 and the second fills the
// marker that is left, so a name must not contain a marker of its own.
QString indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// The caption stands on the first box of each row; the other boxes sit under
// their input's heading.
constexpr const char* kInitOnCaption = "InitialEvent_ON Enable ";
constexpr const char* kInitOffCaption = "Initial Event_OFF Enable ";

// The button has no parent here. It gets one when its layout belongs to a group box, so a button
// made with this must be put into a layout or nothing will delete it.
QPushButton* button(const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

EventControlPage::EventControlPage(PageHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("EventControlPage"));

    // Pin, then one row of four boxes per table under the input headings.
    auto* actions = new QGroupBox(tr("Event actions of one pin"));
    auto* grid = new QGridLayout(actions);
    const std::array<const char*, 3> labelTexts = {"Pin", "ON:", "OFF:"};
    std::array<QLabel*, 3> labels{};
    for (int i = 0; i < 3; ++i) {
        labels[std::size_t(i)] = new QLabel(QString::fromLatin1(labelTexts[std::size_t(i)]));
        labels[std::size_t(i)]->setObjectName(indexed("LabelEC", i));
    }
    // No range is set here, because the limits come from the model; refreshEvents sets them at the
    // end of the constructor.
    m_pin = new NumberField(QStringLiteral("TextECpin"), QStringLiteral("UpDownECpin"));
    labels[0]->setBuddy(m_pin->lineEdit());
    connect(m_pin, &NumberField::committed, this, &EventControlPage::pinCommitted);
    grid->addWidget(labels[0], 0, 0);
    grid->addWidget(m_pin, 0, 1);
    // Input e stands in column 1 + e: its heading in row 1, its ON box in row 2 and its OFF box in
    // row 3. Column 0 is left for the row labels.
    for (int e = 0; e < kEventInputs; ++e) {
        auto* heading = new QLabel(QStringLiteral("Input %1").arg(e));
        heading->setObjectName(indexed("LabelECinput", e));
        grid->addWidget(heading, 1, 1 + e);
        for (EventTable table : {EventTable::On, EventTable::Off}) {
            const bool on = table == EventTable::On;
            auto* f = new NumberField(indexed(on ? "TextECon" : "TextECoff", e),
                                      indexed(on ? "UpDownECon" : "UpDownECoff", e));
            f->setRange(kLowestAction, kHighestAction);
            f->lineEdit()->setAutoFillBackground(true);
            // table and e are captured by value, since the loop variables are gone by the time a
            // commit arrives.
            connect(f, &NumberField::committed, this, [this, table, e](int v) { actionCommitted(table, e, v); });
            field(table, e) = f;
            grid->addWidget(f, on ? 2 : 3, 1 + e);
        }
    }
    grid->addWidget(labels[1], 2, 0);
    grid->addWidget(labels[2], 3, 0);
    // The buddies can be set only after the loop, as m_on and m_off hold null pointers until it
    // has run.
    labels[1]->setBuddy(m_on[0]->lineEdit());
    labels[2]->setBuddy(m_off[0]->lineEdit());
    // Tab along the ON row, then the OFF row, as they read.
    QWidget* previous = m_pin->lineEdit();
    // The boxes were made column by column, ON 0, OFF 0, ON 1 and so on, and without this chain
    // Tab would follow that order.
    for (const auto* row : {&m_on, &m_off})
        for (NumberField* f : *row) {
            QWidget::setTabOrder(previous, f->lineEdit());
            previous = f->lineEdit();
        }
    auto* single = new QHBoxLayout;
    auto* read = button("CommandECReadSingle", "Read");
    auto* write = button("CommandECWriteSingle", "Write");
    auto* copy = button("CommandECcopy", "Copy to All");
    for (QPushButton* b : {read, write, copy}) single->addWidget(b);
    single->addStretch(1);
    grid->addLayout(single, 4, 0, 1, 1 + kEventInputs);
    // The empty column after the last input takes the spare width, which keeps the boxes together
    // at the left.
    grid->setColumnStretch(1 + kEventInputs, 1);

    auto* whole = new QGroupBox(tr("Event actions of all pins"));
    auto* wholeRow = new QHBoxLayout(whole);
    auto* readAll = button("CommandECRead", "Read All Events");
    auto* writeAll = button("CommandECWrite", "Write All Events");
    auto* verify = button("CommandECVerify", "Verify Event Control");
    for (QPushButton* b : {readAll, writeAll, verify}) wholeRow->addWidget(b);
    wholeRow->addStretch(1);

    auto* map = new QGroupBox(tr("Initial enable map"));
    auto* mapGrid = new QGridLayout(map);
    for (int e = 0; e < kEventInputs; ++e) mapGrid->addWidget(new QLabel(QStringLiteral("Input %1").arg(e)), 0, e);
    // Boxes 0 to 3 are the ON row and 4 to 7 the OFF row. Box 6, for example, lands in row 1 + 6 /
    // 4 = 2 and column 6 % 4 = 2, which is input 2, OFF. The literals 8 and 4 do not follow
    // kEventInputs and must be changed along with it.
    for (int i = 0; i < 8; ++i) {
        const char* caption = i == 0 ? kInitOnCaption : i == 4 ? kInitOffCaption : "";
        auto* box = new QCheckBox(QString::fromLatin1(caption));
        box->setObjectName(indexed("CheckInitEE", i));
        box->setToolTip(QStringLiteral("Input %1, initial %2 event enabled").arg(i % 4).arg(i < 4 ? "ON" : "OFF"));
        // clicked is sent for the user's clicks and not for setChecked, so a redraw of the map
        // does not write to the model.
        connect(box, &QCheckBox::clicked, this, [this, i](bool ticked) {
            model().setInitEnable(i, ticked);
        });
        m_enable[std::size_t(i)] = box;
        // Left-aligned at its size, so that the box sits under its heading and
        // a click beside a bare box is no click on it.
        mapGrid->addWidget(box, 1 + i / 4, i % 4, Qt::AlignLeft);
    }
    auto* mapButtons = new QHBoxLayout;
    auto* readMap = button("CommandECInitRead", "Read Enable Map");
    auto* writeMap = button("CommandECInitWrite", "Write Enable Map");
    mapButtons->addWidget(readMap);
    mapButtons->addWidget(writeMap);
    mapButtons->addStretch(1);
    mapGrid->addLayout(mapButtons, 3, 0, 1, kEventInputs + 1);
    mapGrid->setColumnStretch(kEventInputs, 1);

    auto* page = new QVBoxLayout(this);
    page->addWidget(actions);
    page->addWidget(whole);
    page->addWidget(map);
    page->addStretch(1);

    // The job captures nothing and works on the board context alone, so it touches no widget of
    // this page.
    connect(read, &QPushButton::clicked, this,
            [this] { m_host.runBoardJob([](BoardContext& b) { readPinEvents(b.session); }); });
    connect(write, &QPushButton::clicked, this,
            [this] { m_host.runBoardJob([](BoardContext& b) { writePinEvents(b.session); }); });
    // No board traffic: the values shown go into every pin's tables.
    connect(copy, &QPushButton::clicked, this, [this] {
        model().copyToAll();
    });
    // The transfers of whole tables are requested by name; which transaction runs is not chosen
    // here, unlike for the single pin and the map.
    connect(readAll, &QPushButton::clicked, this, [this] { m_host.requestOperation(OperationName::ECReadAll); });
    connect(writeAll, &QPushButton::clicked, this, [this] { m_host.requestOperation(OperationName::ECWriteAll); });
    connect(verify, &QPushButton::clicked, this, [this] { m_host.requestOperation(OperationName::ECVerify); });
    connect(readMap, &QPushButton::clicked, this,
            [this] { m_host.runBoardJob([](BoardContext& b) { readEnableMap(b.session); }); });
    connect(writeMap, &QPushButton::clicked, this,
            [this] { m_host.runBoardJob([](BoardContext& b) { writeEnableMap(b.session); }); });

    // These two calls must stay last, because they use the pin field, the action boxes and the
    // enable boxes without testing for null.
    refreshEvents();
    refreshEnableMap();
}

EventControlModel& EventControlPage::model() { return m_host.events(); }

// Returns a reference to the pointer itself, so the constructor can store a new box through it and
// later calls can read it. input must be from 0 to kEventInputs - 1, as the array access is not
// checked.
NumberField*& EventControlPage::field(EventTable table, int input) {
    return (table == EventTable::On ? m_on : m_off)[std::size_t(input)];
}

void EventControlPage::drawActionBox(EventTable table, int input) {
    NumberField* f = field(table, input);
    // Keeps a signal caused by setText from coming back through actionCommitted as if the user had
    // entered the value.
    const QSignalBlocker block(f);
    f->setText(QString::fromStdString(model().actionText(table, input)));
    QLineEdit* edit = f->lineEdit();
    QPalette palette = edit->palette();
    // The normal colour is taken from the page, since the box's own palette may still hold the
    // grey of an earlier draw. The QWidget:: prefix is needed because the local variable palette
    // hides the function.
    const QColor normal = QWidget::palette().color(QPalette::Base);
    const Rgb grey = kNoActionBoxColour;
    palette.setColor(QPalette::Base, model().shade(table, input) == EventBoxShade::LightGrey
                                         ? QColor(grey.red, grey.green, grey.blue)
                                         : normal);
    edit->setPalette(palette);
}

void EventControlPage::refreshEvents() {
    EventControlModel& m = model();
    {
        // The range goes in before the text, so the number is shown against the limits that belong
        // to it. The inner block releases the pin field before the action boxes are drawn.
        const QSignalBlocker block(m_pin);
        m_pin->setRange(m.pinSpinnerMin(), m.pinSpinnerMax());
        m_pin->setText(QString::fromStdString(m.pinText()));
    }
    for (int e = 0; e < kEventInputs; ++e) {
        drawActionBox(EventTable::On, e);
        drawActionBox(EventTable::Off, e);
    }
}

void EventControlPage::refreshEnableMap() {
    for (int i = 0; i < 8; ++i) {
        const QSignalBlocker block(m_enable[std::size_t(i)]);
        m_enable[std::size_t(i)]->setChecked(model().initEnable(i));
    }
}

// The text must be set before commitActionText, which is given no value and works on what the
// model holds. The redraw then shows whatever the model made of it, with the shade that goes with
// it.
void EventControlPage::actionCommitted(EventTable table, int input, int value) {
    EventControlModel& m = model();
    m.setActionText(table, input, std::to_string(value));
    m.commitActionText(table, input);
    drawActionBox(table, input);
}

// Redraws the action boxes too, because actionText is asked without a pin and so answers for the
// pin the model now has.
void EventControlPage::pinCommitted(int value) {
    EventControlModel& m = model();
    m.setPinText(std::to_string(value));
    m.commitPinText();
    refreshEvents();
}

}  // namespace tarvex::ui
