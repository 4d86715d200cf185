#include "components/surface/precise_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

// libstdc++'s steady clock is CLOCK_MONOTONIC.
static_assert(std::chrono::steady_clock::is_steady);

timespec timespecOf(std::chrono::steady_clock::time_point at)
{
    const auto since = at.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec value{};
    value.tv_sec = std::max<std::time_t>(std::time_t(seconds.count()), 0);
    value.tv_nsec = long(std::chrono::nanoseconds(since - seconds).count());
    // A zero time would disarm the timer instead of firing it.
    if (value.tv_sec == 0 && value.tv_nsec <= 0)
        value.tv_nsec = 1;
    return value;
}

} // namespace

PreciseTimer::PreciseTimer(std::function<void()> onTimeout)
    : m_onTimeout(std::move(onTimeout)),
      m_fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { expired(); });
}

PreciseTimer::~PreciseTimer()
{
    m_notifier.reset();
    if (m_fd >= 0)
        close(m_fd);
}

bool PreciseTimer::Start(Clock::time_point at)
{
    if (m_fd < 0)
        return false;
    itimerspec setting{};
    setting.it_value = timespecOf(at);
    if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &setting, nullptr) != 0)
        return false;
    m_active = true;
    return true;
}

void PreciseTimer::Stop()
{
    if (!m_active)
        return;
    m_active = false;
    // Disarming also forgets an expiry the loop has not seen yet.
    const itimerspec disarmed{};
    timerfd_settime(m_fd, 0, &disarmed, nullptr);
}

void PreciseTimer::expired()
{
    std::uint64_t expirations = 0;
    // Nothing to read: stopped or set anew since the loop saw it fire.
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
        return;
    m_active = false;
    m_onTimeout();
}
