/*
 * Drives the pace cue from the session: observePace and setting changes both lead here, and
 * update() feeds the session's pace facts into a PaceCue, emitting changed or spokenTextChanged
 * only for what the cue reports as changed. The setting is read at each shown() call rather than
 * stored, so its signal is forwarded to changed as it is.
 */
#include "features/practice/PaceCueBackend.h"

#include "providers/practice/PaceCueSetting.h"

namespace tuvek {

using namespace std::chrono;

PaceCueBackend::PaceCueBackend(QObject *parent)
    : QObject(parent)
{
    m_session.observePace(this, [this] { update(); });
    connect(PaceCueSetting::instance(), &PaceCueSetting::changed, this, &PaceCueBackend::changed);
    // Computes the first cue so a page made mid-session shows it at once.
    update();
}

bool PaceCueBackend::shown() const
{
    return m_cue.shown().has_value() && PaceCueSetting::instance()->enabled();
}

QString PaceCueBackend::text() const
{
    return m_cue.shown() ? m_cue.shown()->text() : QString();
}

QString PaceCueBackend::category() const
{
    if (!m_cue.shown())
        return {};
    switch (m_cue.shown()->category) {
    case PaceReading::Category::OnPace:
        return QStringLiteral("on_pace");
    case PaceReading::Category::Behind:
        return QStringLiteral("behind");
    case PaceReading::Category::Ahead:
        return QStringLiteral("ahead");
    }
    return {};
}

void PaceCueBackend::update()
{
    const std::optional<PaceFacts> facts = m_session.paceFacts();
    PaceCue::Change change;
    // A new session starts from a cleared cue; that report joins the update's own, so either one
    // can cause a signal.
    if (m_session.sessionId() != m_sessionId) {
        m_sessionId = m_session.sessionId();
        change = m_cue.clear();
    }
    PaceCue::Change now;
    if (facts) {
        // The countdown is the cue's time line: half a minute of it, or an answer, works it out again.
        now = m_cue.update(seconds(facts->usedSeconds), facts->usedSeconds, facts->answered, facts->total,
                           facts->durationSeconds);
    } else {
        now = m_cue.clear();
    }
    if (change.text || now.text)
        Q_EMIT changed();
    if (change.category || now.category) {
        const QString spoken = m_cue.shown() ? m_cue.shown()->categoryText() : QString();
        if (spoken != m_spokenText) {
            m_spokenText = spoken;
            Q_EMIT spokenTextChanged();
        }
    }
}

} // namespace tuvek
