/*
 * Finds the subject with the lowest recent average. The history is sorted newest first and cut to
 * `sessionsLooked`. Scores of attempted subjects are summed and counted per subject, and the
 * lowest average is kept. detail() words the result from its counts.
 */
#include "models/results/WeakestSubject.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tuvek {

std::optional<WeakestSubject> WeakestSubject::of(const QList<PastResult> &history)
{
    QList<PastResult> recent = history;
    // Dated sessions sort before undated ones, with newer dates first; the stable sort keeps input
    // order among undated sessions or equal dates.
    std::stable_sort(recent.begin(), recent.end(), [](const PastResult &a, const PastResult &b) {
        const std::optional<QDateTime> da = a.shownDate(), db = b.shownDate();
        if (da.has_value() != db.has_value())
            return da.has_value();
        return da && *da > *db;
    });
    // With fewer than three sessions `mid` keeps them all, so `looked` can be below three.
    recent = recent.mid(0, sessionsLooked);

    QStringList order;
    QHash<QString, double> sum;
    QHash<QString, int> count;
    for (const PastResult &session : std::as_const(recent)) {
        for (const PastSubjectResult &s : session.perSubject) {
            if (s.total <= 0)
                continue;
            // `order` records subjects in the order first seen, newest session first; the strict
            // `<` below then leaves a tie with the earlier subject.
            if (!order.contains(s.subject))
                order.append(s.subject);
            sum[s.subject] += s.score;
            count[s.subject] += 1;
        }
    }
    std::optional<WeakestSubject> weakest;
    for (const QString &subject : std::as_const(order)) {
        // Every subject in `order` has a count of at least 1, so the division is defined.
        const double average = sum.value(subject) / count.value(subject);
        if (!weakest || average < weakest->averageScore)
            weakest = WeakestSubject{subject, average, count.value(subject), int(recent.size())};
    }
    return weakest;
}

QString WeakestSubject::detail() const
{
    const qint64 percent = std::llround(averageScore);
    if (sessions == looked)
        return looked == 1 ? QStringLiteral("%1% in your last result").arg(percent)
                           : QStringLiteral("Average %1% in your last %2 results").arg(percent).arg(looked);
    // For example, averageScore 37.6, sessions 2 and looked 3 give "Average 38% in 2 of your last
    // 3 results".
    return sessions == 1 ? QStringLiteral("%1% in 1 of your last %2 results").arg(percent).arg(looked)
                         : QStringLiteral("Average %1% in %2 of your last %3 results").arg(percent).arg(sessions).arg(looked);
}

} // namespace tuvek
