/*
 * Keeps number entry in line edits to whole numbers and tells the user whenever an entry is
 * refused or changed. NumberInput attaches to a line edit: its validator blocks wrong characters
 * during typing, while the range is left for later, because a number may pass through values
 * outside it. NumberField joins such an edit with an UpDown spinner and commits on Enter, on a
 * mouse release in the box or when the focus leaves; a commit clamps the value, emits committed()
 * and then reports any difference. The notices go through showFieldNotice, which keeps its state
 * in properties of the edit itself.
 */
#include "NumberField.h"

#include "NumericValue.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tarvex::ui {

namespace {

constexpr int kMarkMs = 2500;
constexpr int kStatusMs = 8000;
constexpr int kQuotedMax = 16;  // longer refused texts are counted, not quoted

// Names for fields whose label does not say what they hold.
struct KnownCaption {
    // Compared with the edit's object name in NumberInput::caption(), so renaming a widget also
    // means changing its entry here.
    const char* name;
    const char* caption;
};
constexpr KnownCaption kKnownCaptions[] = {
    {"TextAddress", "Module Address"},
    {"txtXaddr", "eXtended address"},
    {"TextGenDCCAddress", "DCC address"},
    {"TextGenXDCCAddress", "Extended DCC address"},
    {"TextGenPellamaddr", "Pellam start address"},
    {"TextGenXaddr", "Module eXtended Address"},
    {"TextPAspOutput", "Pin"},
    {"TextPAspAspect", "Aspect"},
    {"TextPAspInit", "Initial aspect"},
    {"TextPaspDCCn", "Nr of DCC addresses"},
    {"TextPAspXDCCn", "Nr of extended DCC addresses"},
    {"TextPaspPellamn", "Nr of serial addresses"},
    {"TextECpin", "Event control pin"},
    {"TextTarvexSendAspectOutput", "Address-map output"},
    {"TextPWMLevel", "PWM level"},
    {"TextPosition", "Servo position"},
};

// "", "-", "+" or a sign and up to kMaxDigits digits: what typing may pass through.
QValidator::State wholeNumberState(const QString& text) {
    // "+12" has two digits after the sign and is acceptable, "-" has none and is intermediate,
    // "1a" is invalid. A space is invalid too, so callers trim first where spaces may occur.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
    const qsizetype digits = text.size() - i;
    if (digits > NumberInput::kMaxDigits) return QValidator::Invalid;
    for (; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return QValidator::Invalid;
    return digits == 0 ? QValidator::Intermediate : QValidator::Acceptable;
}

QString quoted(const QString& text) {
    if (text.size() > kQuotedMax) return QStringLiteral("%1 characters").arg(text.size());
    return QStringLiteral("\u201C%1\u201D").arg(text);
}

}  // namespace

// Refuses at typing time; remembers what it refused for the notice.
class WholeNumberValidator : public QValidator {
public:
    // validate() is const, hence the mutable member: inputRejected carries no text, so the refused
    // input has to be kept here for the notice.
    explicit WholeNumberValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override {
        const State s = wholeNumberState(input);
        if (s == Invalid) m_refused = input;
        return s;
    }
    mutable QString m_refused;
};

// ------------------------------------------------------------------ notices

void showFieldNotice(QLineEdit* edit, const QString& text) {
    edit->setProperty("fieldNotice", text);
    // Looked up by name in the edit's own window; where there is none, the border mark and the
    // tooltip must do.
    if (auto* line = edit->window()->findChild<QStatusBar*>(QStringLiteral("StatusLine")))
        line->showMessage(text, kStatusMs);
    // A mark on the border for a moment; the box's own style comes back after.
    if (!edit->property("fieldMarked").toBool()) {
        // Saved only when no mark is showing. Otherwise a second notice would save the marked
        // style as the original, and the border would never go away.
        edit->setProperty("fieldStyleBefore", edit->styleSheet());
        edit->setProperty("fieldMarked", true);
        edit->setStyleSheet(edit->styleSheet() + QStringLiteral(" QLineEdit { border: 2px solid #d06000; }"));
    }
    // Each notice takes a new serial, so only the newest timer removes the mark. With notices at 0
    // and 1000 ms, the timer at 2500 ms finds serial 2 instead of 1 and does nothing; the one at
    // 3500 ms restores the style.
    const int serial = edit->property("fieldMarkSerial").toInt() + 1;
    edit->setProperty("fieldMarkSerial", serial);
    // The edit is the timer's context object, so the callback is dropped if the edit is destroyed
    // first.
    QTimer::singleShot(kMarkMs, edit, [edit, serial] {
        if (edit->property("fieldMarkSerial").toInt() != serial) return;  // a newer notice holds it
        edit->setProperty("fieldMarked", false);
        edit->setStyleSheet(edit->property("fieldStyleBefore").toString());
    });
    if (edit->isVisible()) QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
}

// ------------------------------------------------------------------ NumberInput

NumberInput::NumberInput(QLineEdit* edit, int min, int max) : QObject(edit), m_edit(edit), m_min(min), m_max(max) {
    auto* validator = new WholeNumberValidator(this);
    edit->setValidator(validator);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::inputRejected, this, [this, validator] {
        // Also emitted when the program sets a text the validator would
        // refuse (that text stays): only the user's input is answered.
        if (m_inUserInput) refused(validator->m_refused);
    });
}

// A maximum below the minimum is raised to it: (5, 2) becomes 5 to 5, so the range is never empty.
void NumberInput::setRange(int min, int max) {
    m_min = min;
    m_max = std::max(min, max);
}

// The first source that yields a name wins: the caption set explicitly, the table, the
// event-control pattern, the text of the buddy label, and last the bare object name.
QString NumberInput::caption() const {
    if (!m_caption.isEmpty()) return m_caption;
    const QString name = m_edit->objectName();
    for (const KnownCaption& k : kKnownCaptions)
        if (name == QLatin1String(k.name)) return QString::fromLatin1(k.caption);
    for (const char* prefix : {"TextECon", "TextECoff"}) {
        if (name.startsWith(QLatin1String(prefix) + QLatin1Char('('))) {
            // For "TextECon(3)" the prefix has 8 characters, so mid(9) leaves "3)" and chopping
            // one gives "3": "ON action of input 3".
            const QString input = name.mid(int(qstrlen(prefix)) + 1).chopped(1);
            return QStringLiteral("%1 action of input %2").arg(name.contains("on(") ? "ON" : "OFF", input);
        }
    }
    // The label that names the field.
    if (QWidget* top = m_edit->window()) {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (label->buddy() != m_edit) continue;
            // Drops the mnemonic mark and the closing colon, so "&Level:" reads "Level" within a
            // sentence.
            QString text = label->text().remove(QLatin1Char('&')).trimmed();
            if (text.endsWith(QLatin1Char(':'))) text.chop(1);
            if (!text.isEmpty()) return text;
        }
    }
    return name;
}

QString NumberInput::rangeText() const { return QStringLiteral("A whole number from %1 to %2").arg(m_min).arg(m_max); }

QString NumberInput::fullToolTip() const {
    const QString own = m_edit->toolTip();
    return own.isEmpty() ? rangeText() : own + QLatin1Char('\n') + rangeText();
}

// The whole trimmed text must be a number; there is no falling back on a leading number as in
// NumberField::commitTyped(). An empty text or a lone sign gives no value.
std::optional<long long> NumberInput::strictValue(const QString& text) {
    const QString t = text.trimmed();
    if (wholeNumberState(t) != QValidator::Acceptable) return std::nullopt;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// Returns the sentence to show, or an empty string when the text is acceptable. Without withRange,
// a whole number outside the limits passes.
QString NumberInput::refusal(const QString& text, bool withRange) const {
    const QString what = caption();
    const QString t = text.trimmed();
    if (t.isEmpty()) return QStringLiteral("%1 is empty: type a whole number from %2 to %3.").arg(what).arg(m_min).arg(m_max);
    const auto v = strictValue(t);
    if (!v)
        return QStringLiteral("%1 %2 is not a whole number: type one from %3 to %4.")
            .arg(what, quoted(t))
            .arg(m_min)
            .arg(m_max);
    if (withRange && (*v < m_min || *v > m_max))
        return QStringLiteral("%1 %2 is outside %3 to %4.").arg(what).arg(*v).arg(m_min).arg(m_max);
    return {};
}

void NumberInput::refused(const QString& input) {
    notify(QStringLiteral("%1 takes a whole number from %2 to %3: %4 refused")
               .arg(caption())
               .arg(m_min)
               .arg(m_max)
               .arg(quoted(input)));
}

// The text is stored before the signal goes out, so a slot that looks at m_lastNotice already
// finds the new one.
void NumberInput::notify(const QString& text) {
    m_lastNotice = text;
    emit notice(text);
    showFieldNotice(m_edit, text);
}

// Compares what was typed with what the box shows after the commit, and stays silent when both are
// the same number. With a range of 0 to 31, "40" shown as "31" is reported as above 31, while "5"
// shown as "4" is reported as "5 became 4".
void NumberInput::sayCommitted(const QString& typed, const QString& before, const QString& shown) {
    const QString what = caption();
    const auto entry = strictValue(typed);
    if (!entry) {
        if (shown.trimmed() == before.trimmed())
            notify(QStringLiteral("%1 was left empty: %2 kept").arg(what, shown));
        else
            notify(QStringLiteral("%1 was left empty: it became %2").arg(what, shown));
        return;
    }
    const auto result = strictValue(shown);
    if (*entry > m_max)
        notify(QStringLiteral("%1 %2 is above %3: %4 kept").arg(what).arg(*entry).arg(m_max).arg(shown));
    else if (*entry < m_min)
        notify(QStringLiteral("%1 %2 is below %3: %4 kept").arg(what).arg(*entry).arg(m_min).arg(shown));
    else if (!result || *result != *entry)
        notify(QStringLiteral("%1 %2 became %3").arg(what, typed.trimmed(), shown));
}

bool NumberInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip:
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), fullToolTip(), m_edit);
        // The event ends here, otherwise the box would go on to show its plain tooltip without the
        // range.
        return true;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonRelease:  // a middle-button paste
    case QEvent::Drop: {
        // The box handles the event inside this call, so that a refusal it
        // makes is known to come from the user (typing, pasting, dropping).
        const bool outer = !m_inUserInput;
        m_inUserInput = true;
        // Calling event() directly bypasses the event filters, so this filter is not entered again
        // for the same event.
        const bool handled = static_cast<QObject*>(m_edit)->event(event);
        // Only the outermost call clears the flag; a nested event must not end the user input that
        // is still being handled around it.
        if (outer) m_inUserInput = false;
        return handled;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ------------------------------------------------------------------ UpDown

UpDown::UpDown(QWidget* parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        // A held arrow repeats its click, and each repeat sends another step.
        b->setAutoRepeat(true);
        // Without focus on the arrows, a click on one leaves the focus in the edit and sets off no
        // commit through FocusOut.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        b->setFixedWidth(16);
        column->addWidget(b);
    }
    m_up->setObjectName("up");
    m_down->setObjectName("down");
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepRequested(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { emit stepRequested(-1); });
}

// ------------------------------------------------------------------ NumberField

NumberField::NumberField(const QString& textName, const QString& spinnerName, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_spinner(new UpDown(this)), m_input(nullptr) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    m_edit->setObjectName(textName);
    m_spinner->setObjectName(spinnerName);
    // The limits of 0 to 0 are placeholders until setTypedRange() passes on the real ones.
    m_input = new NumberInput(m_edit, 0, 0);
    // Wide enough for "2046" at any font size, no wider.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("20460")) + 12);
    m_edit->setMaximumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("2046000")) + 12);
    m_spinner->setFixedHeight(m_edit->sizeHint().height());
    row->addWidget(m_edit);
    row->addWidget(m_spinner);
    row->addStretch(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt runs the filter installed last first, so this must follow the creation of NumberInput:
    // its filter consumes the key presses and mouse releases that the box handles, and this one
    // would not see them.
    m_edit->installEventFilter(this);
    connect(m_spinner, &UpDown::stepRequested, this, &NumberField::step);
    // Also fills m_lastShown, which gives the first emptied entry something to return to.
    setText(QStringLiteral("0"));
}

void NumberField::setRange(int min, int max) {
    setTypedRange(min, max);
    setSpinnerRange(min, max);
}

// Typed and spinner limits are separate, so the arrows can be held to a narrower or wider range
// than typing.
void NumberField::setTypedRange(int min, int max) {
    m_typedMin = min;
    m_typedMax = std::max(min, max);
    m_input->setRange(m_typedMin, m_typedMax);
}

void NumberField::setSpinnerRange(int min, int max) {
    m_spinMin = min;
    m_spinMax = std::max(min, max);
}

int NumberField::value() const { return integerValue(m_edit->text().toStdString()); }

void NumberField::setValue(int value) { setText(QString::number(value)); }

QString NumberField::text() const { return m_edit->text(); }

// m_lastShown is the text that an emptied field returns to, so it is updated even when the box
// already shows the text. Setting an equal text again would lose the cursor position and the
// selection.
void NumberField::setText(const QString& text) {
    m_lastShown = text;
    if (m_edit->text() != text) m_edit->setText(text);
}

// With typed limits of 1 to 2046, "3000" is clamped to 2046, committed(2046) goes out and the
// notice says that 3000 is above 2046. The signal is sent even if the value did not change, so
// receivers must cope with repeats; an emptied field sends none.
void NumberField::commitTyped() {
    const QString typed = m_edit->text().trimmed();
    if (wholeNumberState(typed) == QValidator::Intermediate) {
        // Emptied (or only a sign): nothing to take, the value stays.
        const QString kept = m_lastShown.isEmpty() ? QString::number(std::clamp(0, m_typedMin, m_typedMax)) : m_lastShown;
        setText(kept);
        m_input->notify(QStringLiteral("%1 was left empty: %2 kept").arg(m_input->caption(), kept));
        return;
    }
    // Texts set by the program may still hold more than a number: the
    // leading number counts, as it always did.
    const double exact = numericValue(typed.toStdString());
    const int v = std::clamp(value(), m_typedMin, m_typedMax);
    setValue(v);
    // A slot of committed() may delete this field, and the members must not be touched after that.
    QPointer<NumberField> self(this);
    emit committed(v);
    if (!self) return;
    // The page's rule may rewrite the field (a group's first output, a
    // shown numbering base): say so too.
    const QString shown = m_edit->text();
    const QString what = m_input->caption();
    if (exact > m_typedMax)
        m_input->notify(QStringLiteral("%1 %2 is above %3: %4 kept").arg(what, typed).arg(m_typedMax).arg(shown));
    else if (exact < m_typedMin)
        m_input->notify(QStringLiteral("%1 %2 is below %3: %4 kept").arg(what, typed).arg(m_typedMin).arg(shown));
    else if (integerValue(shown.toStdString()) != integerValue(typed.toStdString()) || exact != double(v))
        m_input->notify(QStringLiteral("%1 %2 became %3").arg(what, typed, shown));
}

// The start is clamped before the step is added: with spinner limits of 1 to 10 and "50" in the
// box, down gives 9, not 49 cut back to 10. Delegated steps leave the text alone and only pass the
// direction on.
void NumberField::step(int delta) {
    if (m_steps == Steps::Delegated) {
        emit stepped(delta);
        return;
    }
    const int from = std::clamp(value(), m_spinMin, m_spinMax);
    const int v = std::clamp(from + delta, m_spinMin, m_spinMax);
    setValue(v);
    emit committed(v);
}

bool NumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonRelease) {
            commitTyped();  // a click into the field checks it, as leaving it does
        } else if (event->type() == QEvent::KeyPress) {
            // Enter commits also a text the validator holds back (returnPressed
            // would not come for an emptied field); the key goes on, so that a
            // dialog's default button still sees it.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) commitTyped();
        } else if (event->type() == QEvent::FocusOut) {
            // Only when the focus moves to another control of the window: a
            // message box or another program taking the focus is no "leaving".
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) commitTyped();
        }
    }
    // The event is not consumed here, so it goes on to NumberInput's filter and the box after the
    // commit.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvex::ui
