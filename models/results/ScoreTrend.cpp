/*
 * Turns the results history into chart series. Sessions are first reversed, then stably sorted
 * oldest first by their shown date. Each session then adds its total, its short date and, for
 * every subject it attempted, a score at its own index in that subject's line. summary() writes
 * the last five totals and the best one.
 */
#include "models/results/ScoreTrend.h"

#include "models/results/ResultsFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {
QString plainNumber(double value)
{
    // Rounds to one decimal, then prints the shortest form: 212.0 gives "212" and 66.666 gives
    // "66.7".
    return QString::number(std::round(value * 10.0) / 10.0, 'g', QLocale::FloatingPointShortest);
}
} // namespace

ScoreTrend ScoreTrend::of(const QList<PastResult> &sessions)
{
    // Reversing before the stable sort keeps undated sessions, and sessions with equal dates,
    // oldest first when the input lists the newest first.
    QList<PastResult> ordered(sessions.crbegin(), sessions.crend());
    std::stable_sort(ordered.begin(), ordered.end(), [](const PastResult &a, const PastResult &b) {
        const std::optional<QDateTime> da = a.shownDate();
        const std::optional<QDateTime> db = b.shownDate();
        // No session sorts before an undated one, and an undated one sorts before every dated one,
        // so undated sessions lead.
        if (!db)
            return false;
        if (!da)
            return true;
        return *da < *db;
    });

    ScoreTrend trend;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const PastResult &session = ordered.at(i);
        trend.totals.append(session.totalScore());
        trend.dates.append(resultsformat::shortDate(session.shownDate()));
        for (const PastSubjectResult &s : session.perSubject) {
            if (s.total <= 0)
                continue;
            auto line = std::find_if(trend.subjects.begin(), trend.subjects.end(),
                                     [&](const SubjectLine &l) { return l.subject == s.subject; });
            if (line == trend.subjects.end()) {
                // A new line starts with one empty slot per session, so sessions that skipped the
                // subject stay none.
                trend.subjects.append(SubjectLine{s.subject, QList<std::optional<double>>(ordered.size())});
                line = trend.subjects.end() - 1;
            }
            line->scores[i] = s.score;
        }
    }
    return trend;
}

QString ScoreTrend::summary() const
{
    if (totals.isEmpty())
        return {};
    // Starts at most five from the end: with 7 totals, the loop starts at index 2.
    const qsizetype from = std::max<qsizetype>(0, totals.size() - 5);
    QStringList last;
    for (qsizetype i = from; i < totals.size(); ++i)
        last.append(plainNumber(totals.at(i)));
    const double best = *std::max_element(totals.cbegin(), totals.cend());
    return u"Last %1: %2; best %3"_s.arg(last.size()).arg(last.join(u", "_s), plainNumber(best));
}

} // namespace tuvek
