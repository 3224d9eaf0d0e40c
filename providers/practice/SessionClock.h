#pragma once

#include "core/Clock.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class LocalSession;

// The running session's one-second ticker: the countdown of a timed session, its expiry (a forced
// submission, asked for again every 5 seconds while the session stays open) and the periodic sync
// (every 8th tick). Reports through signals; the controller decides what they lead to.
class SessionClock : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tickInterval{1000};
    static constexpr int ticksPerSync = 8;
    static constexpr std::chrono::seconds finishRetryInterval{5};

    explicit SessionClock(Clock *clock, QObject *parent = nullptr);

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

private:
    void onTick();

    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_ticker;
    const LocalSession *m_session = nullptr;
    int m_tickCount = 0;
    bool m_finishing = false;
    std::optional<std::chrono::microseconds> m_lastFinishAt;
};

} // namespace tuvek
