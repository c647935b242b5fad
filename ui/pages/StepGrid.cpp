/*
 * Shows the steps of the current aspect as rows of widgets and turns input in a row into a change
 * of the stored step. A handler gives the step to one of the row rules, gets a StepRowView back,
 * and show() draws that view with the widget signals blocked. Typed text takes the same path
 * through commit(), which eventFilter() calls when a box is clicked, left or confirmed with Enter.
 * The modified mark of a box tells commitVisibleRows() which entries are still pending. The help
 * tools read the boxes, run as modal dialogs and hand their result to the rules as well.
 */
#include "StepGrid.h"

#include "KeyboardMenuFilter.h"

#include "BoardContext.h"
#include "CalculatorTools.h"
#include "EventMapToolDialog.h"
#include "InstructionTable.h"
#include "KeyboardMenuFilter.h"
#include "NumberField.h"
#include "NumericValue.h"
#include "PageHost.h"
#include "PatternToolDialog.h"
#include "StepEncoding.h"
#include "TimeToolDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

namespace tarvex::ui {

namespace {

// This array and the two below are indexed by StepField, so their order has to stay P.O., Par1,
// Par2, Par3. The row number is added by indexed(): Par1 of row 3 becomes "TextPAspPar1(3)".
constexpr const char* kFieldNames[kStepFields] = {"TextPAspOffset", "TextPAspPar1", "TextPAspPar2", "TextPAspPar3"};
constexpr const char* kFieldStartTexts[kStepFields] = {"00", "000", "00", "0"};
constexpr const char* kFieldCaptions[kStepFields] = {"P.O.", "Par1", "Par2", "Par3"};
constexpr const char* kHelpToolTip = "Double-click for help-tool";
// The four parameter boxes fill columns 3 to 6, counted from kColumnFirstField, which is why the
// time label sits in column 7. One more field would have to push kColumnTime along.
constexpr int kColumnStep = 0, kColumnInstruction = 1, kColumnFade = 2, kColumnFirstField = 3, kColumnTime = 7;

// A redraw touches only what differs: an end-of-job redraw of nine rows then
// costs no relayout or repaint where nothing changed.
void setTextIfDifferent(QLabel* l, const QString& text) {
    if (l->text() != text) l->setText(text);
}
void setTextIfDifferent(QLineEdit* e, const QString& text) {
    // A modified box gets the text anyway: setText also ends its modified state.
    if (e->text() != text || e->isModified()) e->setText(text);
}
void setBaseIfDifferent(QLineEdit* e, const QColor& colour) {
    if (e->palette().color(QPalette::Base) == colour) return;
    QPalette p = e->palette();
    p.setColor(QPalette::Base, colour);
    e->setPalette(p);
}

// What a box's rule limits an entry to, asked of the rule itself; a field
// the instruction does not use holds 0.
std::pair<int, int> fieldRange(StepField field, bool used, int opcode, int pin, int base) {
    if (!used) return {0, 0};
    // The rule is asked to take an entry far below and one far above anything sensible, and what
    // it shows for each becomes the minimum and the maximum. If it shows 63 for 1000000, the box
    // gets 63 as its upper limit. The limits therefore need no second table here.
    constexpr int kFar = 1000000;
    const auto limited = [&](int entry) {
        switch (field) {
        case StepField::Offset: return enterOffset(opcode, pin, entry, base).shown;
        case StepField::Par1: return enterPar1(opcode, entry, base).shown;
        case StepField::Par2: return enterPar2(opcode, entry).shown;
        case StepField::Par3: return enterPar3(entry).shown;
        }
        return 0;
    };
    return {limited(-kFar), limited(kFar)};
}

QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(i); }

QLabel* header(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

// Builds every row once; later changes only refill or hide them. No step is read here, so the
// boxes keep their start texts until refreshRow() or refreshAllRows() is called.
StepGrid::StepGrid(PageHost& host, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_headStep(header("LabelPAspHStep", "Step", this)),
      m_headInstruction(header("LabelPAspHInst", "Instruction", this)),
      m_headFade(header("LabelPAspHFade", "Fade", this)) {
    setObjectName(QStringLiteral("StepGrid"));
    m_headFields = {header("LabelPAspOffset", "Par 0", this), header("LabelPAspHParam1", "Par 1", this),
                    header("LabelPASpHParam2", "Par 2", this), header("LabelPAspHParam3", "Base", this)};
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    grid->addWidget(m_headStep, 0, kColumnStep);
    grid->addWidget(m_headInstruction, 0, kColumnInstruction);
    grid->addWidget(m_headFade, 0, kColumnFade);
    for (int f = 0; f < kStepFields; ++f) grid->addWidget(m_headFields[f], 0, kColumnFirstField + f);

    const auto& list = instructionList();
    const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0000")) + 12;
    for (int r = 0; r < kStepRows; ++r) {
        Row& row = m_rows[r];
        row.step = new QLabel(QString::number(r), this);
        row.step->setObjectName(indexed("LabelPAspStep", r));
        row.step->setToolTip(QStringLiteral("Click to Insert/Delete step"));
        row.step->installEventFilter(this);
        row.instruction = new QComboBox(this);
        row.instruction->setObjectName(indexed("ComboPAspInst", r));
        // The opcode travels as item data, while show() selects by position through
        // view.listIndex. The items must therefore stay in the order of instructionList().
        for (const InstructionListItem& item : list)
            row.instruction->addItem(QString::fromStdString(item.name), int(item.opcode));
        row.instruction->setMaxVisibleItems(20);
        row.fade = new QCheckBox(this);
        row.fade->setObjectName(indexed("CheckPAspFade", r));
        for (int f = 0; f < kStepFields; ++f) {
            auto* e = new QLineEdit(QString::fromLatin1(kFieldStartTexts[f]), this);
            e->setObjectName(indexed(kFieldNames[f], r));
            e->setFixedWidth(boxWidth);
            e->setAutoFillBackground(true);
            if (f != int(StepField::Offset)) e->setToolTip(QString::fromLatin1(kHelpToolTip));
            // Before the grid's own filter, so that the grid sees keys first (F4, Enter).
            row.inputs[f] = new NumberInput(e, 0, 0);
            row.inputs[f]->setCaption(QString::fromLatin1(kFieldCaptions[f]));
            // Qt calls the filter installed last first, so this line has to stay below the
            // creation of the NumberInput.
            e->installEventFilter(this);
            row.fields[f] = e;
        }
        row.time = new QLabel(QString::fromLatin1(kZeroDurationText), this);
        row.time->setObjectName(indexed("LabelPAspTime", r));
        row.time->setToolTip(QString::fromLatin1(kHelpToolTip));
        row.time->installEventFilter(this);

        // The two labels of the row are left out because they do not take the keyboard focus. Each
        // lambda holds its own copy of r, so the request names the row it came from.
        for (QWidget* w : std::initializer_list<QWidget*>{row.instruction, row.fade, row.fields[0], row.fields[1],
                                                          row.fields[2], row.fields[3]})
            connect(KeyboardMenuFilter::install(w), &KeyboardMenuFilter::requested, this,
                    [this, r] { emit stepToolsRequested(r); });

        // Grid row 0 holds the headers, so step row r lies in grid row r + 1.
        grid->addWidget(row.step, r + 1, kColumnStep);
        grid->addWidget(row.instruction, r + 1, kColumnInstruction);
        grid->addWidget(row.fade, r + 1, kColumnFade, Qt::AlignCenter);
        for (int f = 0; f < kStepFields; ++f) grid->addWidget(row.fields[f], r + 1, kColumnFirstField + f);
        grid->addWidget(row.time, r + 1, kColumnTime);

        // activated comes only from a choice by the user, not from setCurrentIndex(), so redrawing
        // a row does not choose its instruction again.
        connect(row.instruction, &QComboBox::activated, this, [this, r](int index) {
            const int opcode = m_rows[r].instruction->itemData(index).toInt();
            show(r, chooseRowInstruction(step(r), opcode, currentPin(), numberingBase()));
        });
        connect(row.fade, &QCheckBox::clicked, this, [this, r](bool checked) {
            show(r, setRowFade(step(r), checked, currentPin(), numberingBase()));
        });
    }
    grid->setColumnStretch(kColumnTime + 1, 1);
    grid->setRowStretch(kStepRows + 1, 1);
    // Room for all nine rows whatever the shape shows, so that the page
    // keeps its size when the shape changes.
    setMinimumHeight(sizeHint().height());
}

// Returns a reference into the store, looked up anew on each call, so the rows follow a change of
// pin or aspect without being told. Pin and aspect wrap around: a currentPin equal to kPinCount
// gives pin 0. The row is used as it comes and must be a valid index.
AspectStep& StepGrid::step(int row) {
    ConfigurationStore& s = m_host.store();
    return s.pins[s.currentPin % kPinCount].aspects[s.currentAspect % kAspectEntries].steps[row];
}

int StepGrid::currentPin() const { return m_host.store().currentPin; }
int StepGrid::numberingBase() const { return m_host.store().numberingBase; }

// The tarvex:: prefix is needed: inside the class the plain name finds this method, which takes
// only a row, and not the rule function.
void StepGrid::refreshRow(int row) { show(row, tarvex::refreshRow(step(row), currentPin(), numberingBase())); }

void StepGrid::refreshAllRows() {
    // The rows are independent; drawn last to first, the shared parameter
    // headers end up describing row 0.
    for (int r = kStepRows - 1; r >= 0; --r) refreshRow(r);
}

// Draws a view into one row. The parameter and fade headers are shared by all the rows, so each
// call also makes them describe the row drawn last; after a commit that is the row just edited.
void StepGrid::show(int row, const StepRowView& view, int committedField) {
    Row& w = m_rows[row];
    {
        const QSignalBlocker block(w.instruction);
        w.instruction->setCurrentIndex(view.listIndex);
    }
    {
        const QSignalBlocker block(w.fade);
        w.fade->setChecked(view.fadeChecked);
    }
    // Both conditions count: refreshAllRows() also draws hidden rows, and without the row test
    // their fade boxes would appear again.
    w.fade->setVisible(view.fadeAllowed && row < m_visibleRows);
    // The colours come from the grid's palette and not from the box, whose own base colour may
    // already have been changed by an earlier call.
    const QColor usedBase = palette().color(QPalette::Base), unusedBase = palette().color(QPalette::Button);
    // Read from the step at drawing time, after the rule has run, so the ranges below belong to
    // the newly chosen instruction when there is one.
    const int opcode = step(row).opcode;
    for (int f = 0; f < kStepFields; ++f) {
        QLineEdit* e = w.fields[f];
        const auto [min, max] = fieldRange(StepField(f), view.used[f], opcode, currentPin(), numberingBase());
        w.inputs[f]->setRange(min, max);
        // A commit of one box leaves what is typed in the others to their own commits.
        if (committedField < 0 || committedField == f || !view.used[f]) {
            // A box the instruction does not use is redrawn even while another box is being
            // committed, which drops whatever was typed into it.
            const QSignalBlocker block(e);
            setTextIfDifferent(e, QString::fromStdString(view.texts[f]));
        }
        setBaseIfDifferent(e, view.used[f] ? usedBase : unusedBase);
        setTextIfDifferent(m_headFields[f], QString::fromStdString(view.headers[f]));
    }
    setTextIfDifferent(m_headFade, QString::fromStdString(view.fadeHeader));
    setTextIfDifferent(w.time, QString::fromStdString(view.duration));
}

// Changes visibility only; the steps of hidden rows stay in the store. The count is remembered
// because show() needs it for the fade box. A count of 0 hides every row, and one above kStepRows
// shows them all.
void StepGrid::setVisibleRows(int count) {
    m_visibleRows = count;
    for (int r = 0; r < kStepRows; ++r) {
        const bool v = r < count;
        Row& w = m_rows[r];
        w.step->setVisible(v);
        w.instruction->setVisible(v);
        w.fade->setVisible(v && instructionInfo(step(r).opcode).fadeAllowed);
        for (QLineEdit* e : w.fields) e->setVisible(v);
        w.time->setVisible(v);
    }
}

void StepGrid::setDetailHeadersVisible(bool visible) {
    m_headStep->setVisible(visible);
    m_headInstruction->setVisible(visible);
}

// Takes one box into the step and reports the outcome. The typed text and the former text must
// both be fetched before show(), since the rule changes the step and the redraw replaces the text
// in the box.
void StepGrid::commit(int row, StepField field) {
    QLineEdit* box = m_rows[row].fields[int(field)];
    const QString typed = box->text();
    // The former text is worked out on a copy, because refreshing may adjust the step it is given
    // and the stored one must not change before the entry is applied.
    AspectStep unchanged = step(row);
    const QString before =
        QString::fromStdString(tarvex::refreshRow(unchanged, currentPin(), numberingBase()).texts[int(field)]);
    const int entry = integerValue(typed.toStdString());
    show(row, commitField(step(row), field, entry, currentPin(), numberingBase()), int(field));
    // A box still marked as modified would be committed a second time by commitVisibleRows().
    box->setModified(false);
    // box->text() is read after the redraw, so the last argument is what the rule made of the
    // entry, which can differ from what was typed.
    m_rows[row].inputs[int(field)]->sayCommitted(typed, before, box->text());
}

void StepGrid::commitVisibleRows() {
    // Only what was typed is pending: a box that shows the store is not
    // committed again, so a value it cannot show keeps its stored form.
    for (int r = 0; r < kStepRows; ++r) {
        // isVisibleTo(this) asks whether the box is hidden within the grid, so entries are also
        // committed while the whole page is out of sight. The four boxes of a row are shown and
        // hidden together, so the first one answers for all.
        if (!m_rows[r].fields[0]->isVisibleTo(this)) continue;
        // Each commit leaves the text and the modified mark of the other used boxes alone, so the
        // loop still finds them pending.
        for (int f = 0; f < kStepFields; ++f)
            if (m_rows[r].fields[f]->isModified()) commit(r, StepField(f));
    }
}

// Tells which parameter box an event belongs to. When it returns false, row and field are left as
// they were.
bool StepGrid::findField(QObject* watched, int& row, int& field) const {
    for (int r = 0; r < kStepRows; ++r)
        for (int f = 0; f < kStepFields; ++f)
            if (m_rows[r].fields[f] == watched) {
                row = r;
                field = f;
                return true;
            }
    return false;
}

// A commit does not consume its event, so the box still handles the click, the key or the loss of
// focus itself. Only an opened help tool and a press on a step label end the event here.
bool StepGrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    int row = 0;
    int field = 0;
    if (findField(watched, row, field)) {
        if (type == QEvent::MouseButtonRelease) {
            commit(row, StepField(field));  // a click into the box checks it, as leaving it does
        } else if (type == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
            // Also for an emptied box, which returnPressed would not report.
            commit(row, StepField(field));
        } else if (type == QEvent::FocusOut) {
            // When the window is deactivated or a popup opens, the user has not finished with the
            // box, so the entry stays pending.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) commit(row, StepField(field));
        } else if ((type == QEvent::MouseButtonDblClick ||
                    (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4)) &&
                   field != int(StepField::Offset)) {
            // F4 is the keyboard's double-click: the help tool.
            if (field == int(StepField::Par1))
                openPar1Tool(row);
            else
                openTimeTool(row);
            // Consumed, so that the line edit does not also select the word under the
            // double-click.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    for (int r = 0; r < kStepRows; ++r) {
        if (watched == m_rows[r].time && type == QEvent::MouseButtonDblClick) {
            openTimeTool(r);
            return true;
        }
        if (watched == m_rows[r].step && type == QEvent::MouseButtonPress) {
            emit stepLabelClicked(r);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lets the user put Par1 together in the tool that suits the instruction. exec() returns when the
// dialog is closed, and its return value is not used: the text the tool then holds is taken over,
// however it was closed.
void StepGrid::openPar1Tool(int row) {
    QLineEdit* box = m_rows[row].fields[int(StepField::Par1)];
    const int opcode = step(row).opcode;
    const QString original = box->text();
    // The entry comes from the box and not from the step, because F4 opens the tool without
    // committing what has been typed.
    const int entry = integerValue(original.toStdString());
    QString result;
    switch (par1HelpTool(opcode)) {
    case HelpTool::Pattern: {
        PatternToolDialog* tool = patternTool();
        tool->setUp(patternToolSetup(entry, patternOutputCount(opcode)), original);
        tool->exec();
        result = tool->parameterText();
        break;
    }
    case HelpTool::EventMap: {
        EventMapToolDialog* tool = eventMapTool();
        tool->setUp(decodeEventMap(entry), original);
        tool->exec();
        result = tool->parameterText();
        break;
    }
    // Leaves before the box or the step has been touched.
    default:
        m_host.prompts().inform(kHelpToolNotAvailable, PromptIcon::None);
        return;
    }
    {
        const QSignalBlocker block(box);
        box->setText(result);
    }
    // The rule has the last word: the redraw replaces the tool's text with the form in which the
    // step shows the value.
    show(row, takePar1FromTool(step(row), integerValue(result.toStdString()), currentPin(), numberingBase()));
}

// Edits two parameters in one go: Par2 is the slider and Par3 the base. Both go back in a single
// call, so the row is never drawn with a new value beside an old base.
void StepGrid::openTimeTool(int row) {
    if (timeHelpTool(step(row).opcode) != HelpTool::Time) {
        m_host.prompts().inform(kHelpToolNotAvailable, PromptIcon::None);
        return;
    }
    Row& w = m_rows[row];
    TimeToolDialog* tool = timeTool();
    tool->setBaseText(w.fields[int(StepField::Par3)]->text());
    tool->setSliderValue(integerValue(w.fields[int(StepField::Par2)]->text().toStdString()));
    tool->exec();
    show(row, takeTimeFromTool(step(row), tool->sliderValue(), integerValue(tool->baseText().toStdString()),
                               currentPin(), numberingBase()));
}

// The grid is the parent of the dialog and deletes it. As the dialog is kept, it still holds the
// values of its last use, so a caller has to set it up before each exec(); the same goes for the
// two tools below.
TimeToolDialog* StepGrid::timeTool() {
    if (!m_timeTool) m_timeTool = new TimeToolDialog(this);
    return m_timeTool;
}

PatternToolDialog* StepGrid::patternTool() {
    if (!m_patternTool) m_patternTool = new PatternToolDialog(this);
    return m_patternTool;
}

EventMapToolDialog* StepGrid::eventMapTool() {
    if (!m_eventMapTool) m_eventMapTool = new EventMapToolDialog(this);
    return m_eventMapTool;
}

}  // namespace tarvex::ui
