#pragma once
// dlgTarvexCalcPattern: an output pattern from seven output boxes and the
// two dark-phase boxes. The opener sets the boxes and txtOriginal, shows the
// dialog and reads txtParameter; "Cancel" gives txtOriginal back.

#include "CalculatorTools.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;

namespace tarvex::ui {

class PatternToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit PatternToolDialog(QWidget* parent = nullptr);

    // Boxes, their enabled states and txtOriginal; txtParameter follows the boxes.
    void setUp(const PatternToolSetup& setup, const QString& original);
    QString parameterText() const;

protected:
    void reject() override;

private:
    PatternBoxes boxes() const;
    void showBoxes(const PatternBoxes& b);
    void recalculate();

    std::array<QCheckBox*, kPatternOutputs> m_outputs{};
    QCheckBox* m_allDark;
    QCheckBox* m_noDark;
    QLineEdit* m_parameter;
    QLineEdit* m_original;
};

}  // namespace tarvex::ui
