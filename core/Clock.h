#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace tuvek {

// A timer made by a Clock. Single-shot or periodic; start() (re)arms it with the given interval.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    bool isSingleShot() const { return m_singleShot; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }

Q_SIGNALS:
    void timeout();

private:
    bool m_singleShot = false;
};

// The time sources of the app: wall clock, monotonic clock and timers. Production code takes its time
// from here so that tests can run hours of simulated time in milliseconds.
class Clock
{
public:
    virtual ~Clock();

    // Local wall-clock time (may jump when the user changes the system clock).
    virtual QDateTime now() const = 0;
    // Time since an arbitrary origin; never goes back.
    virtual std::chrono::microseconds monotonic() const = 0;
    // A new stopped timer owned by the caller.
    virtual std::unique_ptr<ClockTimer> createTimer() = 0;

    std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds interval);
    std::unique_ptr<ClockTimer> periodic(std::chrono::milliseconds interval);

    // Completes after the interval has passed on this clock.
    QCoro::Task<> sleep(std::chrono::milliseconds interval);

    // The real clock: QDateTime, QElapsedTimer and QTimer.
    static Clock *system();
};

// Measures elapsed time on a clock's monotonic time line.
class Stopwatch
{
public:
    explicit Stopwatch(const Clock *clock);
    std::chrono::microseconds elapsed() const;

private:
    const Clock *m_clock;
    std::chrono::microseconds m_start;
};

} // namespace tuvek
