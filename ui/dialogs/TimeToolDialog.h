#pragma once
// dlgCT: a duration from a base 0..3 and a value 0..63. The opener sets the
// base box and the slider, shows the dialog and reads both back; "Cancel"
// puts back what the dialog was shown with.

#include <QDialog>

class QLabel;
class QSlider;

namespace tarvex::ui {

class NumberField;

class TimeToolDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimeToolDialog(QWidget* parent = nullptr);

    void setBaseText(const QString& text);
    void setSliderValue(int value);
    QString baseText() const;
    int sliderValue() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void recompute();

    NumberField* m_base;
    QSlider* m_slider;
    QLabel* m_maxTime;
    QLabel* m_time;
    QString m_rememberedBase;
    int m_rememberedSlider = 0;
};

}  // namespace tarvex::ui
