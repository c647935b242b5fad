#pragma once
// dlgTarvexCalcEventPattern: an event-input map from four input boxes and
// one of six actions. The opener sets the boxes, the option and txtOriginal,
// shows the dialog and reads txtParameter; "Cancel" gives txtOriginal back.

#include "CalculatorTools.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tarvex::ui {

class EventMapToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit EventMapToolDialog(QWidget* parent = nullptr);

    void setUp(const EventMapBoxes& boxes, const QString& original);
    QString parameterText() const;
    EventMapBoxes boxes() const;
    // The opener may ask for the value directly; activation does it too.
    void recalculate();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    std::array<QCheckBox*, kEventMapInputs> m_inputs{};
    QButtonGroup* m_options;
    QLineEdit* m_parameter;
    QLineEdit* m_original;
};

}  // namespace tarvex::ui
