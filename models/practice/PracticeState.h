#pragma once

#include "models/practice/PracticeResults.h"
#include "models/practice/PracticeWire.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvek {

// The current question of a running session, as the practice screens show it.
struct Question {
    QString subject;
    int number = 0;                 // 1-based within its subject
    int total = 0;                  // questions in the subject's pack
    QString text;                   // may hold HTML and markdown
    QList<PackOption> options;      // letter -> text, in pack order
    int subjectNumber = 0;          // 1-based position of the subject in the order; 0 when absent
    int subjectCount = 0;
    QStringList subjects;
    QStringList completedSubjects;  // in completion order
    bool hasPrevious = false;
    bool hasNext = false;
    std::optional<QString> selectedLetter;
    QString mode;

    bool isTimed() const { return mode == QLatin1String("timed"); }
    bool operator==(const Question &) const = default;
};

// The values copyWith may change. A value left empty keeps the old one; nothing can be set to none
// this way. clearError empties error and errorCode, clearAnswerFeedback the four lastAnswer* fields,
// whatever values are given for them.
struct PracticeStateChanges {
    std::optional<Question> question;
    std::optional<bool> loading;
    std::optional<QString> error;
    std::optional<QString> errorCode;
    std::optional<int> secondsRemaining;
    std::optional<bool> timerRunning;
    std::optional<bool> isComplete;
    std::optional<PracticeResults> results;
    std::optional<QString> lastAnswerLetter;
    std::optional<bool> lastAnswerCorrect;
    std::optional<QString> lastCorrectAnswer;
    std::optional<QString> lastExplanation;
    std::optional<int> pendingSync;
    std::optional<int> packVersion;
    bool clearError = false;
    bool clearAnswerFeedback = false;
};

// The published state of the practice controller. Immutable: every change is a new value.
// A default-constructed value is the state of a controller without a session.
class PracticeState
{
public:
    PracticeState() = default;
    // The first state of an adopted session: identity set, everything else initial.
    static PracticeState adopted(QString sessionId, std::optional<QString> demoKey, bool guest);

    // sessionId, demoKey and guest never change here; they are set only when a session is adopted.
    PracticeState copyWith(const PracticeStateChanges &changes) const;

    const std::optional<Question> &question() const { return m_question; }
    const std::optional<QString> &sessionId() const { return m_sessionId; }
    const std::optional<QString> &demoKey() const { return m_demoKey; }
    bool guest() const { return m_guest; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &errorCode() const { return m_errorCode; }
    int secondsRemaining() const { return m_secondsRemaining; }
    bool timerRunning() const { return m_timerRunning; }
    bool isComplete() const { return m_isComplete; }
    const std::optional<PracticeResults> &results() const { return m_results; }
    const std::optional<QString> &lastAnswerLetter() const { return m_lastAnswerLetter; }
    const std::optional<bool> &lastAnswerCorrect() const { return m_lastAnswerCorrect; }
    const std::optional<QString> &lastCorrectAnswer() const { return m_lastCorrectAnswer; }
    const std::optional<QString> &lastExplanation() const { return m_lastExplanation; }
    int pendingSync() const { return m_pendingSync; }
    int packVersion() const { return m_packVersion; }

    bool operator==(const PracticeState &) const = default;

private:
    std::optional<Question> m_question;
    std::optional<QString> m_sessionId;
    std::optional<QString> m_demoKey;
    bool m_guest = false;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_errorCode;
    int m_secondsRemaining = 0;
    bool m_timerRunning = false;
    bool m_isComplete = false;
    std::optional<PracticeResults> m_results;
    std::optional<QString> m_lastAnswerLetter;
    std::optional<bool> m_lastAnswerCorrect;
    std::optional<QString> m_lastCorrectAnswer;
    std::optional<QString> m_lastExplanation;
    int m_pendingSync = 0;
    int m_packVersion = 0;
};

} // namespace tuvek
