/*
 * Turns time used and answers given into a PaceReading and its texts, while PaceCue throttles how
 * often that reading is worked out. pace::reading depends only on its arguments; PaceCue keeps the
 * last inputs and the shown reading, and clear resets both so the next update always works it out
 * afresh.
 */
#include "providers/practice/PaceRule.h"

#include <algorithm>
#include <cmath>

namespace tuvek {

QString PaceReading::text() const
{
    switch (category) {
    case Category::OnPace:
        return QStringLiteral("On pace");
    case Category::Behind:
        return questions == 1 ? QStringLiteral("1 question behind") : QStringLiteral("%1 questions behind").arg(questions);
    case Category::Ahead:
        return QStringLiteral("%1 ahead").arg(questions);
    }
    return {};
}

QString PaceReading::categoryText() const
{
    switch (category) {
    case Category::OnPace:
        return QStringLiteral("On pace");
    case Category::Behind:
        return QStringLiteral("Behind pace");
    case Category::Ahead:
        return QStringLiteral("Ahead of pace");
    }
    return {};
}

std::optional<PaceReading> pace::reading(qint64 usedSeconds, int answered, int total, qint64 durationSeconds)
{
    if (total <= 0 || durationSeconds <= 0)
        return std::nullopt;
    // Clamping keeps overrun time or stray counts from pushing the lead past the session's bounds.
    const double used = double(std::clamp<qint64>(usedSeconds, 0, durationSeconds));
    const double done = double(std::clamp(answered, 0, total));
    // The questions the time used allows at the target pace.
    const double due = used * double(total) / double(durationSeconds);
    // Example: 180 questions, 7200 s, 1200 s used gives 30 due; 25 answered gives lead −5, so 5
    // behind.
    const double lead = done - due;
    // Example: lead −1.9 is on pace; lead −2.0 is behind.
    if (std::abs(lead) < onPaceBand)
        return PaceReading{};
    // Truncated: a lead of 3.7 shows as 3 ahead.
    const int questions = int(std::floor(std::abs(lead)));
    return PaceReading{lead < 0 ? PaceReading::Category::Behind : PaceReading::Category::Ahead, questions};
}

PaceCue::Change PaceCue::update(std::chrono::microseconds now, qint64 usedSeconds, int answered, int total,
                                qint64 durationSeconds)
{
    // Only the first call, a change in the answered or total counts, or 30 s passing trigger a
    // refresh; time used alone waits.
    const bool due = !m_workedOutAt || answered != m_answered || total != m_total || now - *m_workedOutAt >= refreshEvery;
    if (!due)
        return {};
    m_workedOutAt = now;
    m_answered = answered;
    m_total = total;
    return show(pace::reading(usedSeconds, answered, total, durationSeconds));
}

PaceCue::Change PaceCue::clear()
{
    m_workedOutAt.reset();
    m_answered = -1;
    m_total = -1;
    return show(std::nullopt);
}

PaceCue::Change PaceCue::show(std::optional<PaceReading> reading)
{
    Change change;
    // Compares the whole reading, so a new question count flags text while only a new category or
    // appearing/vanishing flags category.
    change.text = reading != m_shown;
    change.category = reading.has_value() != m_shown.has_value()
        || (reading && m_shown && reading->category != m_shown->category);
    m_shown = reading;
    return change;
}

} // namespace tuvek
