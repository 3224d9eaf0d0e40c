#pragma once

#include "core/Clock.h"
#include "providers/practice/TimeWarnings.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class LocalSession;

// The running session's one-second ticker: the countdown of a timed session, its expiry (a forced
// submission, asked for again every 5 seconds while the session stays open), the warnings at 10 and
// 5 minutes left (TimeWarnings) and the periodic sync (every 8th tick). Reports through signals; the controller decides what they lead to.
class SessionClock : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tickInterval{1000};
    static constexpr int ticksPerSync = 8;
    static constexpr std::chrono::seconds finishRetryInterval{5};

    // `warningsStore` keeps the warnings given (the process-wide preferences store when none).
    explicit SessionClock(Clock *clock, QObject *parent = nullptr, Preferences *warningsStore = nullptr);

    // Starts ticking for `session` (kept by the caller until `stop`), from tick 0.
    void start(const LocalSession *session);
    void stop();
    bool running() const { return m_session != nullptr; }

    // A final submission began / ended: no forced submission is asked for while one runs, and the next
    // one only `finishRetryInterval` after the last began (on the monotonic clock).
    void finishStarted();
    void finishEnded();

Q_SIGNALS:
    // Every tick of a timed session, with the whole seconds left.
    void ticked(int secondsRemaining);
    // The timed session is out of time and a forced submission is due.
    void finishDue();
    // Every 8th tick.
    void syncDue();
    // A timed session's countdown reached 600 or 300 seconds left; once per session and moment.
    void timeWarning(int secondsLeft);

private:
    void onTick();

    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_ticker;
    TimeWarnings m_warnings;
    const LocalSession *m_session = nullptr;
    int m_tickCount = 0;
    bool m_finishing = false;
    std::optional<std::chrono::microseconds> m_lastFinishAt;
};

} // namespace tuvek
