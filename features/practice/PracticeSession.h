#pragma once

#include "models/practice/PracticeKinds.h"

#include "models/practice/PracticeState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class QObject;
class QQuickItem;

namespace tuvek {

class PracticeNotifier;

// The solution shown when the candidate moves past an unanswered question (untimed with solutions).
struct RevealInfo {
    int questionNumber = 0;
    int totalQuestions = 0;
    QString correctAnswer;
    QString explanation;
};

// What the pace cue of a timed examination works from.
struct PaceFacts {
    qint64 durationSeconds = 0;
    qint64 usedSeconds = 0;   // from the countdown shown
    int answered = 0;
    int total = 0;            // questions in every subject of the session
};

// The practice screens' one way into the practice controller: its state, its operations and the few
// session facts the screens show. Everything the screens need from the engine goes through here.
class PracticeSession
{
public:
    // `controller` defaults to the app-wide one.
    explicit PracticeSession(PracticeNotifier *controller = nullptr);

    const PracticeState &state() const;
    // Whether the answers given are on disk (Saving while a write runs, Unsaved after a failed one).
    SaveState saveState() const;
    // Calls `onChange` (in `context`) after every published change, every tick of the countdown, and
    // when the save state changes.
    void observe(QObject *context, std::function<void()> onChange) const;
    // Calls `onWarning` (in `context`) with the seconds left when a timed examination reaches one of its
    // time warnings (10 and 5 minutes, each once per session).
    void observeTimeWarnings(QObject *context, std::function<void(int)> onWarning) const;
    // Calls `onChange` (in `context`) when the countdown's whole seconds or the number of answers change.
    void observePace(QObject *context, std::function<void()> onChange) const;

    QCoro::Task<bool> startPractice(QString mode, std::optional<qint64> practiceSetId, QString source,
                                    QString subject, std::optional<int> year);
    QCoro::Task<bool> resume(bool guest);
    // After a start refused with "active_session": asks over `screen` whether to resume the unfinished
    // (signed-in) session and opens it on "Resume" (offerResume); `shown` says whether the asking screen is
    // still shown. True when the practice screen was opened.
    QCoro::Task<bool> offerResume(QQuickItem *screen, std::function<bool()> shown) const;
    QCoro::Task<> answer(QString letter);
    QCoro::Task<std::optional<RevealInfo>> next();
    QCoro::Task<> previous();
    QCoro::Task<> jumpToQuestion(int number);
    QCoro::Task<> jumpToSubject(QString subject);
    // None when the session was finished (or there is none).
    QCoro::Task<std::optional<SubmitCheck>> submit();
    QCoro::Task<> forceSubmit();
    // Lets go of the session; when answers could be neither saved nor sent, keeps it and returns their
    // number (see PracticeNotifier::leave).
    QCoro::Task<int> leave();
    // Lets go of the session with those answers kept in memory for a resume in this run.
    void leaveUnsaved();
    // Answers whose disk write failed, held in memory.
    int unsavedAnswers() const;

    bool hasNewImages() const;
    QStringList takeNewImageUrls();

    // The running session's id; empty without one.
    QString sessionId() const;
    // The whole examination's length in seconds (the session's own duration); 0 without a session.
    int durationSeconds() const;
    // The current question's id; none without a question.
    std::optional<qint64> currentQuestionId() const;
    // The running timed session's pace facts; none without one, in untimed modes, or while a subject's
    // questions have not arrived (the question count is not known yet).
    std::optional<PaceFacts> paceFacts() const;
    // For each question of the current subject, in order: whether it has an answer.
    QList<bool> answeredInSubject() const;

private:
    PracticeNotifier *m_controller;
};

} // namespace tuvek
