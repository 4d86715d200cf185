#pragma once
// A one-shot timer for a point of the steady clock, kept to a few microseconds: a kernel timer
// (timerfd) watched by the event loop. Qt's own timers wake the loop in whole milliseconds,
// which shows as jitter when a frame must reach the screen at its time.
//
// Lives and runs on one thread, with an event loop; the callback runs from that loop.

#include <QSocketNotifier>

#include <chrono>
#include <functional>
#include <memory>

class PreciseTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit PreciseTimer(std::function<void()> onTimeout);
    ~PreciseTimer();
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;

    // Fires once at `at` (at once for a time gone by), replacing any time set before. False,
    // setting nothing, when the system gives no timer.
    bool Start(Clock::time_point at);
    void Stop();
    bool Active() const { return m_active; }

private:
    void expired();

    std::function<void()> m_onTimeout;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};
