/*
 * Implements a Clock whose monotonic time moves only through advance(); the wall clock is the
 * start date plus monotonic time plus a separate shift. Timers add themselves to the clock's list
 * when constructed and remove themselves when destroyed. The clock's destructor clears their back
 * pointers, so a timer destroyed later leaves the freed clock alone. advance() fires due timers
 * one at a time, earliest first and armed-first on ties, re-arms repeating ones, and finally lands
 * on the target time.
 */
#include "support/FakeClock.h"

#include <QPointer>

namespace tuvek::test {

using namespace std::chrono;

class FakeClock::FakeTimer final : public ClockTimer
{
public:
    explicit FakeTimer(FakeClock *clock)
        : m_clock(clock)
    {
        m_clock->m_timers.append(this);
    }
    ~FakeTimer() override
    {
        if (m_clock)
            m_clock->m_timers.removeAll(this);
    }

    void start(milliseconds interval) override
    {
        m_interval = std::max(interval, milliseconds(0));
        m_due = m_clock->m_mono + m_interval;
        // The arm sequence breaks ties between equal due times in favour of the timer armed first.
        m_seq = ++m_clock->m_armCounter;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    FakeClock *m_clock;
    milliseconds m_interval{0};
    microseconds m_due{0};
    quint64 m_seq = 0;
    bool m_active = false;
};

FakeClock::FakeClock(QDateTime start)
    : m_start(std::move(start))
{
}

FakeClock::~FakeClock()
{
    for (FakeTimer *timer : std::as_const(m_timers))
        timer->m_clock = nullptr;
}

QDateTime FakeClock::now() const
{
    // Monotonic microseconds are truncated to whole milliseconds before the shift is added.
    return m_start.addMSecs(duration_cast<milliseconds>(m_mono).count() + m_wallShift.count());
}

std::unique_ptr<ClockTimer> FakeClock::createTimer()
{
    return std::make_unique<FakeTimer>(this);
}

void FakeClock::advance(microseconds by)
{
    // Negative steps are clamped to zero, so time never runs backwards.
    const microseconds target = m_mono + std::max(by, microseconds(0));
    for (;;) {
        FakeTimer *next = nullptr;
        // The list is rescanned after each firing because a timeout handler may start, stop or
        // create timers.
        for (FakeTimer *timer : std::as_const(m_timers)) {
            if (!timer->m_active || timer->m_due > target)
                continue;
            if (!next || timer->m_due < next->m_due
                || (timer->m_due == next->m_due && timer->m_seq < next->m_seq))
                next = timer;
        }
        if (!next)
            break;
        // Time jumps to the due time before emitting, so handlers read now() at the moment the
        // timer fired.
        m_mono = std::max(m_mono, next->m_due);
        if (next->isSingleShot()) {
            next->m_active = false;
        } else {
            // A zero interval would never let time pass; treat it as one millisecond.
            next->m_due += std::max(next->m_interval, milliseconds(1));
            next->m_seq = ++m_armCounter;
        }
        Q_EMIT next->timeout();
    }
    m_mono = target;
}

void FakeClock::shiftWallClock(milliseconds by)
{
    m_wallShift += by;
}

int FakeClock::activeTimerCount() const
{
    int n = 0;
    for (FakeTimer *timer : m_timers)
        n += timer->m_active ? 1 : 0;
    return n;
}

} // namespace tuvek::test
