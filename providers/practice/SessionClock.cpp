/*
 * Runs a repeating ClockTimer every tickInterval for the session given to start. For a timed
 * session each tick reports the seconds left, any warning due from TimeWarnings, and a forced
 * finish once the time has expired. For every session it reports a sync after each ticksPerSync
 * ticks. finishStarted and finishEnded hold back the forced finish while one runs.
 */
#include "providers/practice/SessionClock.h"

#include "providers/practice/LocalSession.h"

#include <QPointer>

namespace tuvek {

SessionClock::SessionClock(Clock *clock, QObject *parent, Preferences *warningsStore)
    : QObject(parent)
    , m_clock(clock)
    , m_ticker(clock->createTimer())
    , m_warnings(warningsStore)
{
    m_ticker->setSingleShot(false);
    connect(m_ticker.get(), &ClockTimer::timeout, this, &SessionClock::onTick);
}

void SessionClock::start(const LocalSession *session)
{
    m_ticker->stop();
    m_session = session;
    m_tickCount = 0;
    m_finishing = false;
    m_lastFinishAt.reset();
    if (session->isTimed())
        m_warnings.begin(session->sessionId, session->secondsRemaining());
    else
        m_warnings.end();
    m_ticker->start(tickInterval);
}

void SessionClock::stop()
{
    m_ticker->stop();
    m_session = nullptr;
    m_finishing = false;
    m_warnings.end();
}

void SessionClock::finishStarted()
{
    m_finishing = true;
    m_lastFinishAt = m_clock->monotonic();
}

void SessionClock::finishEnded()
{
    m_finishing = false;
}

void SessionClock::onTick()
{
    if (!m_session)
        return;
    // A receiver of any signal may destroy this object or call stop. The checks after each emit
    // end the tick in either case.
    QPointer<SessionClock> self(this);
    if (m_session->isTimed()) {
        const int secondsLeft = m_session->secondsRemaining();
        Q_EMIT ticked(secondsLeft);
        if (!self || !m_session)
            return;
        if (const std::optional<int> warning = m_warnings.update(secondsLeft)) {
            Q_EMIT timeWarning(*warning);
            if (!self || !m_session)
                return;
        }
        if (m_session->expired() && !m_finishing
            && (!m_lastFinishAt || m_clock->monotonic() - *m_lastFinishAt >= finishRetryInterval)) {
            Q_EMIT finishDue();
            if (!self || !m_session)
                return;
        }
    }
    ++m_tickCount;
    // m_tickCount is reset only by start, so syncDue fires on ticks 8, 16, 24 and so on.
    if (m_tickCount % ticksPerSync == 0)
        Q_EMIT syncDue();
}

} // namespace tuvek
