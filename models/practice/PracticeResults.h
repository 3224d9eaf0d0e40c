#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace tuvek {

// One subject's outcome in a finished session; `score` is out of 100.
struct SubjectResult {
    QString subject;
    int correct = 0;
    int incorrect = 0;
    int unanswered = 0;
    int total = 0;
    double score = 0.0;

    // Throws DecodeError for a missing or non-text "subject", non-integer counts, a non-number score or
    // a non-text "status".
    static SubjectResult fromJson(const QJsonObject &json);
    bool operator==(const SubjectResult &) const = default;
};

// A finished session's results, scored out of 400 (four subjects of 100 points).
struct PracticeResults {
    QList<SubjectResult> perSubject;
    int totalCorrect = 0;
    int totalIncorrect = 0;
    int totalUnanswered = 0;
    int totalQuestions = 0;
    QString mode = QStringLiteral("timed");

    // Throws DecodeError on a value of the wrong type (see the field rules in the .cpp).
    static PracticeResults fromJson(const QJsonObject &json);

    // Sum of the scores of subjects whose total is above 0.
    double totalScore() const;
    // totalScore / 400 * 100
    double scorePercent() const;
    // totalScore with exactly one decimal, e.g. "256.5", "0.0"
    QString totalScoreText() const;
    // e.g. "256.5/400"
    QString scoreLabel() const;
    bool operator==(const PracticeResults &) const = default;
};

} // namespace tuvek
