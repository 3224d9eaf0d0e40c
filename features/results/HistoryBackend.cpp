/*
 * Turns one shared PastResultsQuery into the state string and error texts the history screens bind
 * to. Each change of the query either starts a new load, when the query has fallen back to Idle,
 * or is passed on as `changed`.
 */
#include "features/results/HistoryBackend.h"

#include "providers/ErrorText.h"

namespace tuvek {

using namespace Qt::StringLiterals;

HistoryBackend::HistoryBackend(PastResultsQuery *query, QObject *parent) : QObject(parent), m_query(query)
{
    connect(m_query, &PastResultsQuery::changed, this, [this] {
        if (m_query->state() == PastResultsQuery::State::Idle)
            m_query->load();
        else
            Q_EMIT changed();
    });
    m_query->load();
}

QString HistoryBackend::state() const
{
    switch (m_query->state()) {
    case PastResultsQuery::State::Data:
        return u"data"_s;
    case PastResultsQuery::State::Error:
        return u"error"_s;
    // Idle and every other state that is neither data nor error read as "loading".
    default:
        return u"loading"_s;
    }
}

QString HistoryBackend::errorText() const
{
    return describeFailureText(m_query->errorText()).sentence;
}

QString HistoryBackend::errorDetail() const
{
    return describeFailureText(m_query->errorText()).detail;
}

void HistoryBackend::retry()
{
    m_query->reload();
}

} // namespace tuvek
