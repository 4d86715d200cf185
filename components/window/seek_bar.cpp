#include "components/window/seek_bar.h"

#include "components/base/application.h"
#include "components/base/exceptions.h"
#include "components/media/filter_graph.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>

#include <algorithm>

namespace {

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// 100 ns units to milliseconds: truncated, then the low 32 bits.
std::uint32_t milliseconds(std::int64_t units)
{
    return static_cast<std::uint32_t>(units / 10000);
}

} // namespace

// The application's look, with a thumb of the bar's own length.
class TDSTrackBar::ThumbLengthStyle : public QProxyStyle {
public:
    int length = 20;

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_SliderLength)
            return length;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

TDSTrackBar::TDSTrackBar(QWidget* parent) : TControl<QSlider>(Qt::Horizontal, parent)
{
    setRange(0, 10);
    setPageStep(2);
    setSingleStep(1);
    m_style = new ThumbLengthStyle;
    m_style->setParent(this);
    setStyle(m_style);
    m_timer.setInterval(int(m_timerInterval));
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { HandleGuarded([this] { Tick(); }); });
    // actionTriggered comes before the new position is taken; take it first, so that OnChange
    // reads it.
    QObject::connect(this, &QAbstractSlider::actionTriggered, this, [this] {
        setValue(sliderPosition());
        HandleGuarded([this] { raiseChange(); });
    });
}

TDSTrackBar::~TDSTrackBar()
{
    SetFilterGraph(nullptr);
}

void TDSTrackBar::SetFilterGraph(TFilterGraph* graph)
{
    RelinkGraphClient(this, m_graph, graph);
}

bool TDSTrackBar::hasGraph() const
{
    return m_graph && m_graph->Active();
}

void TDSTrackBar::SetTimerInterval(std::uint32_t interval)
{
    m_timerInterval = std::max<std::uint32_t>(interval, 1);
    // Qt holds intervals as int; one beyond that range cannot be had, and arming says so.
    m_timer.setInterval(static_cast<int>(m_timerInterval));
}

int TDSTrackBar::ThumbLength() const
{
    return m_style->length;
}

void TDSTrackBar::SetThumbLength(int length)
{
    m_style->length = std::max(length, 1);
    updateGeometry();
    update();
}

void TDSTrackBar::SetMin(std::int32_t min)
{
    changeRange(min, std::max(min, Max()));
}

void TDSTrackBar::SetMax(std::int32_t max)
{
    changeRange(Min(), max);
}

void TDSTrackBar::changeRange(std::int32_t min, std::int32_t max)
{
    const std::int32_t before = Position();
    setRange(min, max); // clamps the thumb
    if (Position() != before)
        raiseChange();
}

void TDSTrackBar::SetPosition(std::int32_t position)
{
    const std::int32_t before = Position();
    setValue(position); // clamps into the range
    if (Position() != before)
        raiseChange();
}

void TDSTrackBar::raiseChange()
{
    if (OnChange)
        OnChange();
}

void TDSTrackBar::Tick()
{
    std::uint32_t currentMs = 0;
    std::uint32_t stopMs = 0;
    if (m_leftButtonHeld || !GraphTimes(currentMs, stopMs))
        return;
    SetMin(0);
    SetMax(static_cast<std::int32_t>(stopMs / m_timerInterval));
    SetPosition(static_cast<std::int32_t>(currentMs / m_timerInterval));
    if (OnTimer)
        OnTimer(currentMs, stopMs);
}

bool TDSTrackBar::GraphTimes(std::uint32_t& currentMs, std::uint32_t& stopMs) const
{
    std::int64_t duration = 0;
    std::int64_t position = 0;
    if (!hasGraph() || !m_graph->Duration(duration) || !m_graph->CurrentPosition(position))
        return false;
    stopMs = milliseconds(duration);
    currentMs = milliseconds(position);
    return true;
}

void TDSTrackBar::AboutToPlay()
{
    if (TimerArmed() || !isEnabled())
        return;
    m_timer.start();
    if (!TimerArmed()) {
        m_timer.stop();
        throw EOutOfResources("Not enough timers available");
    }
}

void TDSTrackBar::AboutToPause()
{
    m_timer.stop();
}

void TDSTrackBar::AboutToStop()
{
    m_timer.stop();
}

void TDSTrackBar::ClockChanged()
{
    if (hasGraph())
        m_graph->SeekTo(0);
}

void TDSTrackBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftButtonHeld = true;
    TControl<QSlider>::mousePressEvent(event);
}

void TDSTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasDragging = isSliderDown();
    m_leftButtonHeld = false; // any button's release ends the skipping of ticks
    TControl<QSlider>::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    HandleGuarded([&] {
        if (wasDragging)
            raiseChange(); // the thumb's final position
        raiseChange();     // the end of the action
        seekToThumb();
    });
}

void TDSTrackBar::keyPressEvent(QKeyEvent* event)
{
    TControl<QSlider>::keyPressEvent(event);
    // A character typed on the bar stops here; the window's key command must not see it.
    event->accept();
}

void TDSTrackBar::keyReleaseEvent(QKeyEvent* event)
{
    if (!isNavigationKey(event->key())) {
        TControl<QSlider>::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        HandleGuarded([this] { raiseChange(); }); // the end of the key's action
}

void TDSTrackBar::focusOutEvent(QFocusEvent* event)
{
    TControl<QSlider>::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    HandleGuarded([this] {
        if (OnExit)
            OnExit();
    });
}

// Playback goes to stop x Position / Max of the graph's stop position (its duration), exactly,
// truncated toward zero: split so that no product can overflow.
void TDSTrackBar::seekToThumb()
{
    std::int64_t stop = 0;
    if (!hasGraph() || Max() == 0 || !m_graph->Duration(stop))
        return;
    const std::int64_t max = Max();
    const std::int64_t position = Position();
    m_graph->SeekTo(stop / max * position + stop % max * position / max);
}
