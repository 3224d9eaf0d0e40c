#pragma once

#include "core/Clock.h"

#include <QDateTime>
#include <QList>

#include <chrono>

namespace tuvek::test {

// A clock for tests: simulated time moves only when advance() is called, and every timer that falls
// due on the way fires in order of its due time (ties in the order the timers were armed). The wall
// clock can be set independently of the monotonic clock to model a user changing the system time.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ~FakeClock() override;

    QDateTime now() const override;
    std::chrono::microseconds monotonic() const override { return m_mono; }
    std::unique_ptr<ClockTimer> createTimer() override;

    // Moves both clocks forward, firing due timers one by one.
    void advance(std::chrono::microseconds by);
    // Moves the wall clock only (backwards or forwards); monotonic time and timers are untouched.
    void shiftWallClock(std::chrono::milliseconds by);

    int activeTimerCount() const;

private:
    class FakeTimer;
    QDateTime m_start;
    std::chrono::microseconds m_mono{0};
    std::chrono::milliseconds m_wallShift{0};
    quint64 m_armCounter = 0;
    QList<FakeTimer *> m_timers;
};

} // namespace tuvek::test
