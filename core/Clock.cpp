/*
 * Provides the real clock: wall time from QDateTime, monotonic time from a QElapsedTimer started
 * at construction, and QTimer-based timers that forward their timeout. singleShot, periodic and
 * sleep build only on createTimer, so any Clock subclass gets them. Stopwatch reads whichever
 * clock it is given.
 */
#include "core/Clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "core/SignalWait.h"

namespace tuvek {

namespace {

class SystemTimer final : public ClockTimer
{
public:
    SystemTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }

    void start(std::chrono::milliseconds interval) override
    {
        // The single-shot flag is read at each start, so it must be set before start().
        m_timer.setSingleShot(isSingleShot());
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::microseconds monotonic() const override
    {
        return std::chrono::microseconds(m_elapsed.nsecsElapsed() / 1000);
    }
    std::unique_ptr<ClockTimer> createTimer() override { return std::make_unique<SystemTimer>(); }

private:
    QElapsedTimer m_elapsed;
};

} // namespace

Clock::~Clock() = default;

std::unique_ptr<ClockTimer> Clock::singleShot(std::chrono::milliseconds interval)
{
    auto timer = createTimer();
    timer->setSingleShot(true);
    timer->start(interval);
    return timer;
}

std::unique_ptr<ClockTimer> Clock::periodic(std::chrono::milliseconds interval)
{
    auto timer = createTimer();
    timer->setSingleShot(false);
    timer->start(interval);
    return timer;
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds interval)
{
    auto timer = singleShot(interval);
    // The timer lives in this coroutine's frame until the wait ends and is then destroyed.
    co_await signalOnce(timer.get(), &ClockTimer::timeout);
}

Clock *Clock::system()
{
    static SystemClock clock;
    return &clock;
}

// The start time is read once here, and the clock must outlive the stopwatch.
Stopwatch::Stopwatch(const Clock *clock)
    : m_clock(clock)
    , m_start(clock->monotonic())
{
}

std::chrono::microseconds Stopwatch::elapsed() const
{
    return m_clock->monotonic() - m_start;
}

} // namespace tuvek
