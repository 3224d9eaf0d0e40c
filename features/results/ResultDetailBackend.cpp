/*
 * Finds one session by its id in the detail query's data and formats its header line, per-subject
 * rows and time spent. Every getter goes through `result()`, which is null until the query has
 * data holding that id, and each getter then returns an empty value.
 */
#include "features/results/ResultDetailBackend.h"

#include "models/results/ResultsFormat.h"

#include <QVariantMap>

namespace tuvek {

using namespace Qt::StringLiterals;

ResultDetailBackend::ResultDetailBackend(QObject *parent) : HistoryBackend(PastResultsQuery::forDetail(), parent) { }

// The same id emits nothing, so the view is not refreshed for no change.
void ResultDetailBackend::setSessionId(const QString &id)
{
    if (id == m_sessionId)
        return;
    m_sessionId = id;
    Q_EMIT changed();
}

// The pointer points into the query's data and holds only until that data changes; the getters
// here use it at once and keep nothing.
const PastResult *ResultDetailBackend::result() const
{
    if (query()->state() != PastResultsQuery::State::Data)
        return nullptr;
    for (const PastResult &r : query()->data()) {
        if (r.sessionId == m_sessionId)
            return &r;
    }
    return nullptr;
}

QString ResultDetailBackend::modeLabel() const
{
    const PastResult *r = result();
    return r ? r->modeLabel() : QString();
}

QString ResultDetailBackend::totalScoreText() const
{
    const PastResult *r = result();
    return r ? r->totalScoreText() : QString();
}

QString ResultDetailBackend::summaryLine() const
{
    const PastResult *r = result();
    if (!r)
        return {};
    return resultsformat::oneDecimal(r->scorePercent()) + u"%  ·  "_s + QString::number(r->totalCorrect)
        + u" correct out of "_s + QString::number(r->totalQuestions);
}

QVariantList ResultDetailBackend::subjects() const
{
    QVariantList rows;
    if (const PastResult *r = result()) {
        for (const PastSubjectResult &s : r->perSubject) {
            // Every subject gets a row, those with a total of 0 included, unlike the list's chips.
            rows.append(QVariantMap{{u"subject"_s, s.subject},
                                    {u"countLine"_s, u"%1/%2"_s.arg(s.correct).arg(s.total)},
                                    {u"scoreText"_s, resultsformat::scoreNumber(s.score) + u"%"_s}});
        }
    }
    return rows;
}

QString ResultDetailBackend::timeSpent() const
{
    const PastResult *r = result();
    // Only a missing duration gives an empty line; a duration of 0 is still formatted.
    if (!r || !r->durationSeconds)
        return {};
    return u"Time spent: "_s + resultsformat::minutesAndSeconds(*r->durationSeconds);
}

} // namespace tuvek
