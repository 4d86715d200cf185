/*
 * Turns Qt's slider into a track bar that reports a moved position through OnChange. The program's
 * setters run under m_programChange, which makes sliderChange call the handler directly, so its
 * exceptions reach the setter's caller; user input goes through HandleGuarded instead. Mouse
 * presses reach Qt with their height corrected, and tick marks are painted over Qt's own drawing.
 */
#include "components/window/volume_slider.h"

#include "components/base/application.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>

TsuiTrackBar::TsuiTrackBar(QWidget* parent)
    : TControl<QSlider>(Qt::Horizontal, parent)
{
    setRange(0, 10000);
    setPageStep(2);
    setSingleStep(1);
    setTickInterval(1000);
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

template <class Change>
void TsuiTrackBar::changeByProgram(const Change& change)
{
    // Restored rather than cleared, so a setter called from within OnChange leaves the outer
    // change marked as the program's; the guard does this even when the handler throws.
    const bool saved = m_programChange;
    m_programChange = true;
    const auto restore = qScopeGuard([&] { m_programChange = saved; });
    change();
}

void TsuiTrackBar::SetMin(int min)
{
    changeByProgram([&] { setMinimum(min); });
}

void TsuiTrackBar::SetMax(int max)
{
    changeByProgram([&] { setMaximum(max); });
}

void TsuiTrackBar::SetPosition(int position)
{
    changeByProgram([&] { setValue(position); });
}

// Called by QAbstractSlider for every change of the value, before valueChanged is emitted, so a
// failure of the handler leaves through the setter and never through a signal.
void TsuiTrackBar::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    if (change != SliderValueChange || value() == m_reported)
        return;
    // Stored before the handler runs: a handler that moves the slider is compared with this
    // position, and one that throws still leaves it reported.
    m_reported = value();
    if (!OnChange)
        return;
    if (m_programChange)
        OnChange();
    else
        HandleGuarded(OnChange);
}

void TsuiTrackBar::keyPressEvent(QKeyEvent* event)
{
    QSlider::keyPressEvent(event);
    event->accept();
}

QStyleOptionSlider TsuiTrackBar::styleOption() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option;
}

void TsuiTrackBar::mousePressEvent(QMouseEvent* event)
{
    const QStyleOptionSlider option = styleOption();
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QPointF pos = event->position();
    // Off the handle only the height changes; x still decides where on the track the press lands.
    if (!handle.contains(pos.toPoint()))
        pos.setY(groove.center().y());
    QMouseEvent onTrack(event->type(), pos, event->scenePosition(), event->globalPosition(),
                        event->button(), event->buttons(), event->modifiers(),
                        event->pointingDevice());
    QSlider::mousePressEvent(&onTrack);
    event->setAccepted(onTrack.isAccepted());
}

void TsuiTrackBar::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (tickInterval() <= 0 || maximum() <= minimum())
        return;
    const QStyleOptionSlider option = styleOption();
    const int handleLength =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).width();
    // The handle's centre travels this far: at width 73 with a 13-pixel handle it is 60, so 5000
    // of 0 to 10000 is marked at 6 + 30 = 36.
    const int span = width() - handleLength;
    QPainter painter(this);
    // Mid grey shows on the black control box and on the key colour alike.
    painter.setPen(QColor(160, 160, 160));
    // Counted in 64 bits, since stepping past a maximum near the int limit would overflow.
    for (qint64 value = minimum(); value <= maximum(); value += tickInterval()) {
        const int x = handleLength / 2 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), int(value), span);
        painter.drawLine(x, height() - 3, x, height() - 1);
    }
}
