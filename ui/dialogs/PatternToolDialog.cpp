/*
 * Turns seven output boxes and two dark-phase boxes into one number in the parameter field. A
 * click on an output box goes straight to recalculate; a click on a dark-phase box first takes a
 * PatternBoxes copy through clickAllDark or clickNoDark and back into the widgets with showBoxes.
 * The opener calls setUp before showing the dialog and parameterText after it.
 */
#include "PatternToolDialog.h"

#include "DialogButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace tarvex::ui {

PatternToolDialog::PatternToolDialog(QWidget* parent)
    : QDialog(parent),
      m_allDark(new QCheckBox(QStringLiteral("All Dark"), this)),
      m_noDark(new QCheckBox(QStringLiteral("No Dark-phase"), this)),
      m_parameter(new QLineEdit(this)),
      m_original(new QLineEdit(this)) {
    setObjectName(QStringLiteral("dlgTarvexCalcPattern"));
    setWindowTitle(QStringLiteral("PellamConfig Calculate Pattern"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < kPatternOutputs; ++i) {
        m_outputs[i] = new QCheckBox(QStringLiteral("Output +%1").arg(i), this);
        m_outputs[i]->setObjectName(QStringLiteral("chkUitgang(%1)").arg(i));
        grid->addWidget(m_outputs[i], i, 0);
        // clicked comes from the user and not from setChecked, so showBoxes can set the boxes
        // without starting a calculation for each one.
        connect(m_outputs[i], &QCheckBox::clicked, this, &PatternToolDialog::recalculate);
    }
    m_allDark->setObjectName(QStringLiteral("chkAllDark"));
    m_noDark->setObjectName(QStringLiteral("chkNoDark"));
    grid->addWidget(m_allDark, 0, 1);
    grid->addWidget(m_noDark, 1, 1);
    auto* label = new QLabel(QStringLiteral("Parameter"), this);
    label->setObjectName(QStringLiteral("lblParam"));
    grid->addWidget(label, 3, 1);
    showParameterFields(m_parameter, m_original);
    grid->addWidget(m_parameter, 4, 1);

    grid->addLayout(okCancelRow(this), kPatternOutputs, 0, 1, 2);

    // The box has already changed state when clicked arrives, so boxes() holds the new state of
    // this box too.
    connect(m_allDark, &QCheckBox::clicked, this, [this](bool checked) {
        PatternBoxes b = boxes();
        clickAllDark(b, checked);
        showBoxes(b);
        recalculate();
    });
    connect(m_noDark, &QCheckBox::clicked, this, [this](bool checked) {
        PatternBoxes b = boxes();
        clickNoDark(b, checked);
        showBoxes(b);
        recalculate();
    });
    m_parameter->setText(QStringLiteral("0"));
}

PatternBoxes PatternToolDialog::boxes() const {
    PatternBoxes b;
    for (int i = 0; i < kPatternOutputs; ++i) b.outputs[i] = m_outputs[i]->isChecked();
    b.allDark = m_allDark->isChecked();
    b.noDark = m_noDark->isChecked();
    return b;
}

// The blockers hold back the toggled signals that setChecked would send while the boxes are half
// updated.
void PatternToolDialog::showBoxes(const PatternBoxes& b) {
    for (int i = 0; i < kPatternOutputs; ++i) {
        const QSignalBlocker block(m_outputs[i]);
        m_outputs[i]->setChecked(b.outputs[i]);
    }
    const QSignalBlocker blockAll(m_allDark);
    const QSignalBlocker blockNo(m_noDark);
    m_allDark->setChecked(b.allDark);
    m_noDark->setChecked(b.noDark);
}

// A disabled box still counts: boxes() reads the check mark and not the enabled state.
void PatternToolDialog::setUp(const PatternToolSetup& setup, const QString& original) {
    showBoxes(setup.boxes);
    for (int i = 0; i < kPatternOutputs; ++i) m_outputs[i]->setEnabled(setup.outputEnabled[i]);
    m_allDark->setEnabled(setup.darkEnabled);
    m_noDark->setEnabled(setup.darkEnabled);
    m_original->setText(original);
    // Always from the boxes, so that the value shown is the one they hold.
    recalculate();
}

QString PatternToolDialog::parameterText() const { return m_parameter->text(); }

void PatternToolDialog::recalculate() { m_parameter->setText(QString::number(patternValue(boxes()))); }

// Escape and closing the window also end here. The text is put back before the dialog closes, so
// that parameterText gives the original afterwards; the check boxes stay as they were clicked.
void PatternToolDialog::reject() {
    m_parameter->setText(m_original->text());
    QDialog::reject();
}

}  // namespace tarvex::ui
