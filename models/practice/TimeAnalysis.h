#pragma once

#include "models/practice/QuestionTimes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// What the results screen shows of a session's question times: the time per subject, the average seconds
// per question shown against the target pace, the five slowest questions and every question's seconds in
// session order (for the chart). Whole seconds, rounded.
struct TimeAnalysis {
    static constexpr int standardTargetSeconds = 40; // 120 minutes for 180 questions
    static constexpr int slowestCount = 5;

    struct SubjectTime {
        QString subject;
        qint64 seconds = 0;
        int questionsShown = 0;
        bool operator==(const SubjectTime &) const = default;
    };
    struct SlowQuestion {
        QString subject;
        int number = 0;
        qint64 seconds = 0;
        bool operator==(const SlowQuestion &) const = default;
    };

    QList<SubjectTime> subjects;       // in session order; subjects without time left out
    int averageSeconds = 0;            // over the questions shown
    int targetSeconds = standardTargetSeconds;
    QList<SlowQuestion> slowest;       // slowest first; ties in session order
    QList<int> secondsInOrder;         // every question of the session in order, 0 where never shown
    QStringList orderSubjects;         // every subject of the session, in order
    QList<int> subjectStarts;          // where each of them begins in `secondsInOrder`
    qint64 totalSeconds = 0;

    // None when the log is missing, incomplete (part of the session happened elsewhere) or empty: then
    // nothing is shown rather than a wrong number.
    static std::optional<TimeAnalysis> of(const std::optional<QuestionTimes> &times);

    // "12 min 5 s", "45 s", "1 h 2 min"
    static QString durationText(qint64 seconds);
    // The whole analysis in words, for screen readers.
    QString summary() const;
    bool operator==(const TimeAnalysis &) const = default;
};

} // namespace tuvek
