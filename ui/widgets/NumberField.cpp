#include "NumberField.h"

#include "NumericValue.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvex::ui {

UpDown::UpDown(QWidget* parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QToolButton* b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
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

NumberField::NumberField(const QString& textName, const QString& spinnerName, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_spinner(new UpDown(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    m_edit->setObjectName(textName);
    m_spinner->setObjectName(spinnerName);
    // Wide enough for "2046" at any font size, no wider.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("20460")) + 12);
    m_edit->setMaximumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("2046000")) + 12);
    m_spinner->setFixedHeight(m_edit->sizeHint().height());
    row->addWidget(m_edit);
    row->addWidget(m_spinner);
    row->addStretch(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::returnPressed, this, &NumberField::commitTyped);
    connect(m_spinner, &UpDown::stepRequested, this, &NumberField::step);
    setText(QStringLiteral("0"));
}

void NumberField::setRange(int min, int max) {
    setTypedRange(min, max);
    setSpinnerRange(min, max);
}

void NumberField::setTypedRange(int min, int max) {
    m_typedMin = min;
    m_typedMax = std::max(min, max);
}

void NumberField::setSpinnerRange(int min, int max) {
    m_spinMin = min;
    m_spinMax = std::max(min, max);
}

int NumberField::value() const { return integerValue(m_edit->text().toStdString()); }

void NumberField::setValue(int value) { setText(QString::number(value)); }

QString NumberField::text() const { return m_edit->text(); }

void NumberField::setText(const QString& text) {
    if (m_edit->text() != text) m_edit->setText(text);
}

void NumberField::commitTyped() {
    const int v = std::clamp(value(), m_typedMin, m_typedMax);
    setValue(v);
    emit committed(v);
}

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
        } else if (event->type() == QEvent::FocusOut) {
            // Only when the focus moves to another control of the window: a
            // message box or another program taking the focus is no "leaving".
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) commitTyped();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarvex::ui
