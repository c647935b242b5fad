/*
 * Turns the ticked event inputs and one chosen option into a number, shown as text in the
 * parameter field. A click on any of them leads to recalculate(), which gathers the state through
 * boxes() and replaces the text. setUp() loads a state together with the original text, and Cancel
 * puts that text back, so parameterText() can be read after either way of closing.
 */
#include "EventMapToolDialog.h"

#include "DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace tarvex::ui {

namespace {
struct OptionCaption {
    int index;
    const char* caption;
};
// The index serves as button id and in the object name. It skips 4, so the layout below counts its
// rows separately.
constexpr OptionCaption kOptions[] = {
    {1, "Execute On-Event"},  {2, "Disable On-Event"},  {3, "Enable On-Event"},
    {5, "Execute Off-Event"}, {6, "Disable Off-Event"}, {7, "Enable Off-Event"},
};
}  // namespace

EventMapToolDialog::EventMapToolDialog(QWidget* parent)
    : QDialog(parent), m_options(new QButtonGroup(this)), m_parameter(new QLineEdit(this)), m_original(new QLineEdit(this)) {
    setObjectName(QStringLiteral("dlgTarvexCalcEventPattern"));
    setWindowTitle(QStringLiteral("TarvexConfig CalcETImap"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kEventMapInputs; ++i) {
        m_inputs[i] = new QCheckBox(QStringLiteral("Event Input %1").arg(i), this);
        m_inputs[i]->setObjectName(QStringLiteral("chkEvent(%1)").arg(i));
        grid->addWidget(m_inputs[i], i, 0);
        // clicked comes only from the user, not from setChecked(), so loading a state does not
        // recalculate box by box.
        connect(m_inputs[i], &QCheckBox::clicked, this, &EventMapToolDialog::recalculate);
    }
    int row = 0;
    for (const OptionCaption& o : kOptions) {
        auto* b = new QRadioButton(QString::fromLatin1(o.caption), this);
        b->setObjectName(QStringLiteral("optEvent(%1)").arg(o.index));
        m_options->addButton(b, o.index);
        // Fills downwards, three to a column: the fifth button has row 4 and lands in grid row 1,
        // column 2.
        grid->addWidget(b, row % 3, 1 + row / 3);
        ++row;
    }
    connect(m_options, &QButtonGroup::idClicked, this, &EventMapToolDialog::recalculate);
    auto* label = new QLabel(QStringLiteral("Parameter"), this);
    label->setObjectName(QStringLiteral("lblParameter"));
    grid->addWidget(label, 4, 0);
    showParameterFields(m_parameter, m_original);
    grid->addWidget(m_parameter, 4, 1);

    grid->addLayout(okCancelRow(this), 5, 0, 1, 3);
    m_parameter->setText(QStringLiteral("0"));
}

EventMapBoxes EventMapToolDialog::boxes() const {
    EventMapBoxes b;
    for (int i = 0; i < kEventMapInputs; ++i) b.inputs[i] = m_inputs[i]->isChecked();
    const int id = m_options->checkedId();
    // With no button checked the id is -1; an id that is no event map option is reported as
    // kNoEventOption.
    b.option = isEventMapOption(id) ? id : kNoEventOption;
    return b;
}

void EventMapToolDialog::setUp(const EventMapBoxes& b, const QString& original) {
    for (int i = 0; i < kEventMapInputs; ++i) {
        const QSignalBlocker block(m_inputs[i]);
        m_inputs[i]->setChecked(b.inputs[i]);
    }
    // button() gives null for an id without a button, which leads to the branch that clears the
    // old choice.
    if (QAbstractButton* option = m_options->button(b.option)) {
        option->setChecked(true);
    } else if (QAbstractButton* checked = m_options->checkedButton()) {
        // No action: an exclusive group cannot uncheck its button otherwise.
        m_options->setExclusive(false);
        checked->setChecked(false);
        m_options->setExclusive(true);
    }
    m_original->setText(original);
    // Runs once, after all boxes and the option are in place.
    recalculate();
}

QString EventMapToolDialog::parameterText() const { return m_parameter->text(); }

void EventMapToolDialog::recalculate() { m_parameter->setText(QString::number(eventMapValue(boxes()))); }

// Recalculates at each showing, because an earlier Cancel may have left the original text in the
// field while the boxes kept their state.
void EventMapToolDialog::showEvent(QShowEvent* event) {
    recalculate();
    QDialog::showEvent(event);
}

void EventMapToolDialog::reject() {
    // Restored before the base call, which hides the dialog and ends a running exec(). Escape
    // takes this path as well.
    m_parameter->setText(m_original->text());
    QDialog::reject();
}

}  // namespace tarvex::ui
