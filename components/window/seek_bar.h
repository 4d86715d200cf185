#pragma once
// The seek bar: a slider whose thumb counts steps of TimerInterval milliseconds. While the
// linked graph plays, a timer moves the thumb to the playback position; releasing the left
// button on the bar moves playback to the thumb.
//
// Events (single handlers, fired synchronously):
// - OnChange: a program write of Min, Max or Position (a tick too) that moves the thumb; and
//   every scroll notification of the user (each drag move, page step, key step, and the end of
//   each such action), also when the thumb stayed where it was.
// - OnExit: the focus went from the bar to another control of the window or to the window;
//   not when another window or application takes it.
// - OnTimer: at the end of each tick that read the graph, with the position and the duration
//   in milliseconds.
// Ticks and user actions run through HandleGuarded; program writes pass exceptions on.

#include "components/base/control.h"
#include "components/media/graph_client.h"

#include <QPointer>
#include <QSlider>
#include <QTimer>

#include <cstdint>
#include <functional>

class TFilterGraph;

class TDSTrackBar : public TControl<QSlider>, public GraphClient {
public:
    explicit TDSTrackBar(QWidget* parent = nullptr);
    ~TDSTrackBar() override;
    TDSTrackBar(const TDSTrackBar&) = delete;
    TDSTrackBar& operator=(const TDSTrackBar&) = delete;

    // Links the bar to a graph (and unlinks it from the previous one); nullptr only unlinks.
    void SetFilterGraph(TFilterGraph* graph);
    TFilterGraph* FilterGraph() const { return m_graph; }

    // Milliseconds per step and per tick; 1000 by default. 0 counts as 1 (the tick divides by
    // it). A new interval restarts an armed timer.
    std::uint32_t TimerInterval() const { return m_timerInterval; }
    void SetTimerInterval(std::uint32_t interval);
    // A timer that Qt could not start has id 0 although isActive() says true.
    bool TimerArmed() const { return m_timer.timerId() > 0; }

    // Range 0 to 10 and position 0 at start. The thumb is held inside Min to Max; a Max below
    // Min becomes Min.
    std::int32_t Min() const { return minimum(); }
    std::int32_t Max() const { return maximum(); }
    std::int32_t Position() const { return value(); }
    void SetMin(std::int32_t min);
    void SetMax(std::int32_t max);
    void SetPosition(std::int32_t position);

    // The thumb's length along the bar, in pixels; 20 by default.
    int ThumbLength() const;
    void SetThumbLength(int length);

    std::function<void()> OnChange;
    std::function<void()> OnExit;
    std::function<void(std::uint32_t CurrentPos, std::uint32_t StopPos)> OnTimer;

    // One tick, as the timer runs it (without the guard).
    void Tick();
    // The graph's position and duration in milliseconds, as a tick reads them; false without
    // an active graph or when the graph cannot tell.
    bool GraphTimes(std::uint32_t& currentMs, std::uint32_t& stopMs) const;

    // GraphClient
    void AboutToPlay() override;  // arms; throws EOutOfResources when no timer can be had
    void AboutToPause() override; // disarms
    void AboutToStop() override;  // disarms
    void ClockChanged() override; // playback back to the start; the thumb stays

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool hasGraph() const;
    void changeRange(std::int32_t min, std::int32_t max);
    void raiseChange();
    void seekToThumb();

    QPointer<TFilterGraph> m_graph; // the graph may go first
    QTimer m_timer;
    std::uint32_t m_timerInterval = 1000;
    class ThumbLengthStyle;
    ThumbLengthStyle* m_style = nullptr; // owned as a child
    bool m_leftButtonHeld = false; // ticks are skipped meanwhile
};
