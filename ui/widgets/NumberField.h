#pragma once
// A text box with its up-down spinner, as every numbered field of the tool
// has one. A typed value commits when the user clicks into the field, when
// the field loses the focus and on Enter: it is limited to the typed range
// (a text that is not a number counts as 0) and the bound is written back. A
// spinner step commits at once, within the spinner's own range.
//
// committed() fires for user commits only; setValue() from a refresh is
// silent, so drawing the store never writes it back.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tarvex::ui {

// The up-down arrows. Its objectName is the spinner's name (UpDownAddress).
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void stepRequested(int delta);  // +1 or -1, from a click on an arrow

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

class NumberField : public QWidget {
    Q_OBJECT
public:
    // How an arrow click is handled: Own steps the field's value within the
    // spinner range and commits it; Delegated only reports the step, for
    // spinners whose value is not the field's text (the owner rewrites it).
    enum class Steps { Own, Delegated };

    NumberField(const QString& textName, const QString& spinnerName, QWidget* parent = nullptr);

    // Both ranges at once (the usual case).
    void setRange(int min, int max);
    void setTypedRange(int min, int max);
    void setSpinnerRange(int min, int max);
    int typedMin() const { return m_typedMin; }
    int typedMax() const { return m_typedMax; }
    int spinnerMin() const { return m_spinMin; }
    int spinnerMax() const { return m_spinMax; }
    void setSteps(Steps steps) { m_steps = steps; }

    // The field's numeric value as the text reads now (non-numeric = 0).
    int value() const;
    void setValue(int value);  // silent
    QString text() const;
    void setText(const QString& text);  // silent

    // The same as the user clicking an arrow.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }
    // The same as the user leaving the field: limit, write back, commit.
    void commitTyped();

    QLineEdit* lineEdit() const { return m_edit; }
    UpDown* spinner() const { return m_spinner; }

signals:
    void committed(int value);
    void stepped(int delta);  // Delegated steps only

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);

    QLineEdit* m_edit;
    UpDown* m_spinner;
    int m_typedMin = 0;
    int m_typedMax = 0;
    int m_spinMin = 0;
    int m_spinMax = 0;
    Steps m_steps = Steps::Own;
};

}  // namespace tarvex::ui
