#pragma once
// A text box with its up-down spinner, as every numbered field of the tool
// has one. A typed value commits when the user clicks into the field, when
// the field loses the focus and on Enter: it is limited to the typed range
// and the bound is written back. A spinner step commits at once, within the
// spinner's own range.
//
// What cannot become a whole number is refused while it is typed or pasted
// (letters, a second sign, a fraction, more digits than any range needs), and
// the refusal is said: a mark on the field for a moment, the text in the
// window's status line (the QStatusBar named "StatusLine") and in lastNotice(). A value that the commit changes
// (limited to a bound, or rewritten by the page's own rule) is said the same
// way. Leaving an emptied field keeps the value it had. The tooltip names the
// range.
//
// committed() fires for user commits only; setValue() from a refresh is
// silent, so drawing the store never writes it back.

#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace tarvex::ui {

// Says text on a text box for a moment (a mark on its border, a tooltip
// under it) and in its window's status line; the text stays readable as the
// box's "fieldNotice" property.
void showFieldNotice(QLineEdit* edit, const QString& text);

// Whole-number input on a plain text box: the refusal at typing time, the
// range in the tooltip and the notices. NumberField uses one; the Test page's
// fields use one directly. Parented to the text box.
class NumberInput : public QObject {
    Q_OBJECT
public:
    // More digits than this cannot be meant: the widest range has ten.
    static constexpr int kMaxDigits = 10;

    NumberInput(QLineEdit* edit, int min, int max);

    void setRange(int min, int max);
    int min() const { return m_min; }
    int max() const { return m_max; }
    // What the notices call the field; empty: a known name, else its label.
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;
    // "A whole number from 1 to 510", the line the tooltip adds.
    QString rangeText() const;
    // The field's own tooltip followed by rangeText().
    QString fullToolTip() const;

    // The text as a whole number, nothing when it is none (empty, a sign, a
    // fraction, letters): the strict reading for values that are sent as
    // they stand.
    static std::optional<long long> strictValue(const QString& text);
    // Why the text cannot be sent ("" when it can); withRange: a number
    // outside the range is refused too, else that is left to the receiver.
    QString refusal(const QString& text, bool withRange = true) const;

    // Shows text on the field and in the status line.
    void notify(const QString& text);
    // Says what a commit made of typed for a box that its owner commits
    // itself: before is what the box showed until then, shown what it shows
    // now. Nothing is said when the value stayed what was typed.
    void sayCommitted(const QString& typed, const QString& before, const QString& shown);
    QString lastNotice() const { return m_lastNotice; }

signals:
    void notice(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refused(const QString& input);

    QLineEdit* m_edit;
    int m_min;
    int m_max;
    QString m_caption;
    QString m_lastNotice;
    bool m_inUserInput = false;
    friend class WholeNumberValidator;
};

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
    NumberInput* input() const { return m_input; }
    QString lastNotice() const { return m_input->lastNotice(); }

signals:
    void committed(int value);
    void stepped(int delta);  // Delegated steps only

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int delta);

    QLineEdit* m_edit;
    UpDown* m_spinner;
    NumberInput* m_input;
    int m_typedMin = 0;
    int m_typedMax = 0;
    int m_spinMin = 0;
    int m_spinMax = 0;
    QString m_lastShown;  // the text a refresh or the last commit left
    Steps m_steps = Steps::Own;
};

}  // namespace tarvex::ui
