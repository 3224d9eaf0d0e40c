/*
 * Turns one session's QuestionTimes log into the figures the results screen shows. These are
 * per-subject totals, an average against a target pace, the slowest questions, and a flat
 * per-question series with each subject's start offset. Every figure is in whole seconds, rounded
 * from the log's milliseconds. durationText and summary only format an analysis that of has
 * already built.
 */
#include "models/practice/TimeAnalysis.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tuvek {

namespace {
qint64 roundedSeconds(qint64 ms)
{
    // Rounds half up for non-negative input: 1499 ms gives 1 s, and 1500 ms gives 2 s.
    return (ms + 500) / 1000;
}
} // namespace

std::optional<TimeAnalysis> TimeAnalysis::of(const std::optional<QuestionTimes> &times)
{
    if (!times || !times->complete || times->entries.isEmpty() || times->totalMs() <= 0)
        return std::nullopt;
    const QuestionTimes &t = *times;
    TimeAnalysis a;

    // Every question of every subject in order; a subject's length is its pack's, or the highest
    // number shown when the pack size is unknown.
    QList<qint64> msInSubject;
    int knownQuestions = 0;
    bool allCountsKnown = !t.subjects.isEmpty();
    for (qsizetype s = 0; s < t.subjects.size(); ++s) {
        // A subject's slot count is its pack size, raised to the highest number shown. This keeps
        // each entry's index below inside its subject's slots: a subject with a pack size of 0 and
        // entries up to 7 gets 7 slots.
        int count = s < t.questionCounts.size() ? t.questionCounts.at(s) : 0;
        allCountsKnown = allCountsKnown && count > 0;
        knownQuestions += count;
        qint64 subjectMs = 0;
        int shown = 0;
        for (const QuestionTimes::Entry &e : t.entries) {
            if (e.subjectIndex != s)
                continue;
            count = std::max(count, e.number);
            subjectMs += e.ms;
            ++shown;
        }
        if (shown > 0) {
            a.subjects.append(SubjectTime{t.subjects.at(s), roundedSeconds(subjectMs), shown});
        }
        // The start is recorded even for a subject with no time, so subjectStarts lines up
        // one-to-one with orderSubjects.
        a.subjectStarts.append(int(a.secondsInOrder.size()));
        for (int n = 1; n <= count; ++n)
            a.secondsInOrder.append(0);
        for (const QuestionTimes::Entry &e : t.entries)
            if (e.subjectIndex == s)
                a.secondsInOrder[a.subjectStarts.constLast() + e.number - 1] = int(roundedSeconds(e.ms));
    }
    a.orderSubjects = t.subjects;

    a.totalSeconds = roundedSeconds(t.totalMs());
    // The average is taken over entries (questions shown), not over the pack: 90000 ms over 3
    // entries gives 30.
    a.averageSeconds = int(std::llround(double(t.totalMs()) / 1000.0 / double(t.entries.size())));
    // A target is derived only when every subject's pack size is known. For example, 120 minutes
    // over 180 questions gives 40. Otherwise the default target stays.
    if (t.durationMinutes > 0 && allCountsKnown && knownQuestions > 0)
        a.targetSeconds = int(std::llround(t.durationMinutes * 60.0 / knownQuestions));

    QList<QuestionTimes::Entry> order = t.entries;
    std::stable_sort(order.begin(), order.end(), [](const QuestionTimes::Entry &x, const QuestionTimes::Entry &y) {
        return x.subjectIndex != y.subjectIndex ? x.subjectIndex < y.subjectIndex : x.number < y.number;
    });
    // The second sort is stable, so entries with equal time keep the session order set by the
    // first sort.
    std::stable_sort(order.begin(), order.end(),
                     [](const QuestionTimes::Entry &x, const QuestionTimes::Entry &y) { return x.ms > y.ms; });
    for (const QuestionTimes::Entry &e : order.mid(0, slowestCount))
        a.slowest.append(SlowQuestion{t.subjects.at(e.subjectIndex), e.number, roundedSeconds(e.ms)});
    return a;
}

QString TimeAnalysis::durationText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return m > 0 ? QStringLiteral("%1 h %2 min").arg(h).arg(m) : QStringLiteral("%1 h").arg(h);
    if (m > 0)
        return s > 0 ? QStringLiteral("%1 min %2 s").arg(m).arg(s) : QStringLiteral("%1 min").arg(m);
    return QStringLiteral("%1 s").arg(s);
}

QString TimeAnalysis::summary() const
{
    QStringList perSubject;
    for (const SubjectTime &s : subjects)
        perSubject << QStringLiteral("%1 %2").arg(s.subject, durationText(s.seconds));
    QStringList slow;
    for (const SlowQuestion &q : slowest)
        slow << QStringLiteral("%1 question %2, %3 seconds").arg(q.subject).arg(q.number).arg(q.seconds);
    return QStringLiteral("Time on screen: %1. Average %2 seconds per question against a %3 second target. "
                          "Slowest: %4.")
        .arg(perSubject.join(QStringLiteral(", ")))
        .arg(averageSeconds)
        .arg(targetSeconds)
        .arg(slow.join(QStringLiteral("; ")));
}

} // namespace tuvek
