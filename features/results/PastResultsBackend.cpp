/*
 * Builds the past-results screen's cards and score-trend series from the list query's sessions,
 * and routes taps to the detail and practice-setup pages. Each getter rebuilds its value from
 * `query()->data()` on every read, and each trend getter builds its own ScoreTrend, so the series
 * agree only because they read the same data.
 */
#include "features/results/PastResultsBackend.h"

#include "models/results/ResultsFormat.h"
#include "models/results/ScoreTrend.h"
#include "shell/AppRouter.h"

#include <QUrl>
#include <QVariantMap>

namespace tuvek {

using namespace Qt::StringLiterals;

PastResultsBackend::PastResultsBackend(QObject *parent) : HistoryBackend(PastResultsQuery::forList(), parent) { }

QVariantMap PastResultsBackend::cardOf(const PastResult &r)
{
    QStringList chips;
    // A subject with no questions gets no chip, so a card shows chips only for subjects the
    // session asked.
    for (const PastSubjectResult &s : r.perSubject) {
        if (s.total > 0)
            chips.append(s.subject + u" "_s + resultsformat::scoreNumber(s.score) + u"%"_s);
    }
    QString flag;
    // When both flags are set, "Time expired" wins.
    if (r.timeExpired)
        flag = u"Time expired"_s;
    else if (r.submittedEarly)
        flag = u"Submitted early"_s;
    return QVariantMap{
        {u"sessionId"_s, r.sessionId},
        {u"modeLabel"_s, r.modeLabel()},
        {u"totalScoreText"_s, r.totalScoreText()},
        {u"dateText"_s, resultsformat::shortDate(r.shownDate())},
        {u"correctLine"_s, u"%1/%2 correct  ·  %3%"_s.arg(r.totalCorrect).arg(r.totalQuestions)
                               .arg(resultsformat::oneDecimal(r.scorePercent()))},
        {u"chips"_s, chips},
        {u"flagText"_s, flag},
    };
}

QVariantList PastResultsBackend::cards() const
{
    QVariantList list;
    // The list stays empty while loading or after an error.
    if (query()->state() == PastResultsQuery::State::Data) {
        for (const PastResult &r : query()->data())
            list.append(cardOf(r));
    }
    return list;
}

QVariantList PastResultsBackend::trendTotals() const
{
    QVariantList list;
    for (double t : ScoreTrend::of(query()->data()).totals)
        list.append(t);
    return list;
}

QStringList PastResultsBackend::trendDates() const
{
    return ScoreTrend::of(query()->data()).dates;
}

QVariantList PastResultsBackend::trendSubjects() const
{
    QVariantList lines;
    for (const ScoreTrend::SubjectLine &line : ScoreTrend::of(query()->data()).subjects) {
        QVariantList scores;
        // A session without a score for this subject gets an empty QVariant, so the line keeps one
        // entry per session.
        for (const std::optional<double> &s : line.scores)
            scores.append(s ? QVariant(*s) : QVariant());
        lines.append(QVariantMap{{u"subject"_s, line.subject}, {u"scores"_s, scores}});
    }
    return lines;
}

QString PastResultsBackend::trendSummary() const
{
    return ScoreTrend::of(query()->data()).summary();
}

void PastResultsBackend::open(const QString &sessionId)
{
    // The id is percent-encoded so that a '/' or '?' in it stays inside one segment of the route.
    appRouter().push(u"/results/"_s + QString::fromUtf8(QUrl::toPercentEncoding(sessionId)));
}

void PastResultsBackend::startPractice()
{
    appRouter().push(u"/practice/setup"_s);
}

} // namespace tuvek
