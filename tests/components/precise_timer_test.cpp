// The one-shot timer the surface puts frames on the screen with, on a real event loop.

#include "components/surface/precise_timer.h"

#include <QTest>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;
using Clock = PreciseTimer::Clock;

class PreciseTimerTest : public QObject {
    Q_OBJECT

private slots:
    void firesOnceNotBeforeItsTime();
    void aTimeGoneByFiresAtOnce();
    void startingAgainReplacesTheTime();
    void stoppedItNeverFires();
};

void PreciseTimerTest::firesOnceNotBeforeItsTime()
{
    std::vector<Clock::time_point> fired;
    PreciseTimer timer([&] { fired.push_back(Clock::now()); });
    const Clock::time_point at = Clock::now() + 30ms;
    QVERIFY(timer.Start(at));
    QVERIFY(timer.Active());
    QTRY_COMPARE(fired.size(), std::size_t(1));
    QVERIFY(fired.front() >= at);
    QVERIFY(!timer.Active());
    // Started again, it fires again: the first firing left nothing behind.
    QVERIFY(timer.Start(Clock::now()));
    QTRY_COMPARE(fired.size(), std::size_t(2));
}

void PreciseTimerTest::aTimeGoneByFiresAtOnce()
{
    for (const Clock::time_point at : {Clock::now() - 1s, Clock::time_point()}) {
        int fired = 0;
        PreciseTimer timer([&] { ++fired; });
        QVERIFY(timer.Start(at));
        QTRY_COMPARE(fired, 1);
    }
}

void PreciseTimerTest::startingAgainReplacesTheTime()
{
    int fired = 0;
    PreciseTimer timer([&] { ++fired; });
    QVERIFY(timer.Start(Clock::now() + 1h));
    QVERIFY(timer.Start(Clock::now() + 10ms));
    QTRY_COMPARE(fired, 1);
}

void PreciseTimerTest::stoppedItNeverFires()
{
    // Stopped before its time, and after it (the kernel's timer has expired, the loop has not
    // seen it yet).
    for (const auto from : {20ms, -1000ms}) {
        int fired = 0;
        PreciseTimer timer([&] { ++fired; });
        QVERIFY(timer.Start(Clock::now() + from));
        timer.Stop();
        QVERIFY(!timer.Active());
        // A second timer due later: once it has fired, the loop has passed the first one's time.
        bool later = false;
        PreciseTimer sentinel([&] { later = true; });
        QVERIFY(sentinel.Start(Clock::now() + 40ms));
        QTRY_VERIFY(later);
        QCOMPARE(fired, 0);
    }
}

QTEST_GUILESS_MAIN(PreciseTimerTest)
#include "precise_timer_test.moc"
