#pragma once

#include "core/Clock.h"
#include "models/practice/PracticeKinds.h"
#include "models/practice/PracticeState.h"
#include "models/practice/PracticeWire.h"
#include "providers/practice/AnswerTimes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tuvek {

// An answer the running session knows (given here, held by the server or waiting in the outbox).
struct LocalAnswer {
    QString letter;
};

// The practice controller's private, mutable record of the running session. Time is counted from the
// server's clock at adoption: `elapsed` = time already spent on the server + local time since
// adoption, where local time is the larger of the wall-clock difference and a monotonic stopwatch, so
// setting the system clock back never gives time back.
class LocalSession
{
public:
    struct Facts {
        QString sessionId;
        QString mode;
        QStringList subjectOrder;
        QStringList subjectsCompleted;
        QString subject;
        int index = 0;
        int examDurationMinutes = 120;
        std::chrono::microseconds serverElapsed{0};
    };

    // Starts the stopwatch and records the adoption time on `clock`.
    LocalSession(const Clock *clock, Facts facts);

    QString sessionId;
    QString mode;
    QStringList subjectOrder;
    QHash<QString, QList<PackQuestion>> packs;
    QStringList subjectsCompleted;
    QHash<qint64, LocalAnswer> answers;
    AnswerTimes answerTimes;  // never going back per question, whatever the wall clock does
    QSet<qint64> revealed;
    QString subject;
    int index = 0;
    int examDurationMinutes = 120;
    std::chrono::microseconds serverElapsed{0};
    Stopwatch stopwatch;
    QDateTime adoptedAt;

    SessionMode kind() const { return sessionModeOf(mode); }
    bool isTimed() const { return kind() == SessionMode::Timed; }
    // The pack of the current subject; empty when none is loaded.
    const QList<PackQuestion> &currentPack() const;
    // `index` clamped to the current pack; -1 when the pack is empty.
    int clampedIndex() const;
    // The current pack question, or none when the pack is empty.
    const PackQuestion *currentQuestion() const;

    std::chrono::microseconds elapsed() const;
    // Zero when untimed; else the exam length minus `elapsed`, never negative.
    std::chrono::microseconds remaining() const;
    // Whole seconds of `remaining`, truncated.
    int secondsRemaining() const;
    bool expired() const;

    // The view of the current question; none when the current pack is empty.
    std::optional<Question> buildQuestion() const;
    // The candidate's place, as sent to the server.
    PracticePosition position() const;

private:
    const Clock *m_clock;
};

} // namespace tuvek
