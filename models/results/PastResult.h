#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tuvek {

// One subject of a finished session in the history; `score` is out of 100.
struct PastSubjectResult {
    QString subject;
    int correct = 0;
    int total = 0;
    double score = 0.0;

    // Throws DecodeError for a missing or non-text "subject", non-integer counts or a non-number score.
    static PastSubjectResult fromJson(const QJsonObject &json);
    bool operator==(const PastSubjectResult &) const = default;
};

// One finished session as the results history lists it, scored out of 400 like a fresh result.
struct PastResult {
    QString sessionId;
    QString mode = QStringLiteral("timed");
    // Kept in the zone the text gives ("Z" stays UTC, "+01:00" stays at that offset): its calendar day is
    // the one the server wrote.
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<qint64> durationSeconds;
    bool submittedEarly = false;
    bool timeExpired = false;
    QList<PastSubjectResult> perSubject;
    int totalCorrect = 0;
    int totalQuestions = 0;

    // Throws DecodeError on a value of the wrong type (see the field rules in the .cpp).
    static PastResult fromJson(const QJsonObject &json);

    // Sum of the scores of subjects whose total is above 0.
    double totalScore() const;
    double scorePercent() const;
    // totalScore with exactly one decimal
    QString totalScoreText() const;
    // "Timed", "Untimed (with solutions)", "Untimed (no solutions)", else the key itself
    QString modeLabel() const;
    // The end date, else the start date, else none.
    std::optional<QDateTime> shownDate() const;
    bool operator==(const PastResult &) const = default;
};

} // namespace tuvek
