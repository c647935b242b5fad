/*
 * Shows the duration that a base and a slider value give, next to the longest one for that base.
 * The opener sets both before showing the dialog, because showEvent remembers them at that moment
 * for reject. Slider moves and committed base entries run recompute, which writes only the two
 * labels; the result is read back as base text and slider value.
 */
#include "TimeToolDialog.h"

#include "CalculatorTools.h"
#include "DialogButtons.h"
#include "NumberField.h"
#include "NumericValue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace tarvex::ui {

namespace {
QLabel* namedLabel(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
}  // namespace

TimeToolDialog::TimeToolDialog(QWidget* parent)
    : QDialog(parent),
      m_base(new NumberField(QStringLiteral("TextCTBase"), QStringLiteral("UpDownCTBase"), this)),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_maxTime(namedLabel("LabelCTMaxTimeValue", QStringLiteral("00:00.00"), this)),
      m_time(namedLabel("LabelCTTimeValue", QStringLiteral("00:00.00"), this)) {
    setObjectName(QStringLiteral("dlgCT"));
    setWindowTitle(QStringLiteral("TarvexConfig CalcTime"));
    setModal(true);
    m_base->setRange(0, kTimeBaseMax);
    m_base->input()->setCaption(QStringLiteral("Base"));
    m_slider->setObjectName(QStringLiteral("SliderCTTime"));
    // QSlider keeps its value inside this range, so setSliderValue with a number above
    // kTimeValueMax ends at kTimeValueMax.
    m_slider->setRange(0, kTimeValueMax);
    m_slider->setMinimumWidth(260);

    auto* grid = new QGridLayout(this);
    grid->addWidget(namedLabel("LabelCTBase", QStringLiteral("Base"), this), 0, 0);
    grid->addWidget(m_base, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_slider, 1, 0, 1, 2);
    grid->addWidget(namedLabel("LabelCTMaxTime", QStringLiteral("Max Time = "), this), 2, 0);
    grid->addWidget(m_maxTime, 2, 1);
    grid->addWidget(namedLabel("LabelCTTime", QStringLiteral("Time = "), this), 3, 0);
    grid->addWidget(m_time, 3, 1);
    grid->addLayout(okCancelRow(this), 4, 0, 1, 2);

    connect(m_slider, &QSlider::valueChanged, this, &TimeToolDialog::recompute);
    connect(m_base, &NumberField::committed, this, &TimeToolDialog::recompute);
}

void TimeToolDialog::setBaseText(const QString& text) { m_base->setText(text); }
void TimeToolDialog::setSliderValue(int value) { m_slider->setValue(value); }
QString TimeToolDialog::baseText() const { return m_base->text(); }
int TimeToolDialog::sliderValue() const { return m_slider->value(); }

// Both labels use the same limited base, so they agree with each other even when the box holds a
// number out of range. The box itself is not corrected here.
void TimeToolDialog::recompute() {
    const int base = limitTimeBase(m_base->value());
    m_maxTime->setText(QString::fromStdString(maxTimeText(base)));
    m_time->setText(QString::fromStdString(formatDuration(m_slider->value(), base)));
}

// The labels are computed here as well, since setting the slider to the value it already has sends
// no valueChanged.
void TimeToolDialog::showEvent(QShowEvent* event) {
    m_rememberedBase = m_base->text();
    m_rememberedSlider = m_slider->value();
    recompute();
    QDialog::showEvent(event);
}

// The base goes back as the remembered text, not as the limited number that recompute works with.
void TimeToolDialog::reject() {
    m_base->setText(m_rememberedBase);
    m_slider->setValue(m_rememberedSlider);
    QDialog::reject();
}

}  // namespace tarvex::ui
