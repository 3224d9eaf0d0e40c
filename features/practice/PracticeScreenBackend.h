#pragma once

#include "features/practice/PracticeSession.h"
#include "features/practice/SaveStatus.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class QQuickItem;

namespace tuvek {

class ImagePrecache;

// State and logic of the practice screen. It mirrors the controller's published state in small groups
// of properties, each notified only when its values change (a timer tick touches `secondsRemaining`
// alone), and runs the screen's flows: advancing with the answer reveal, the jump sheet, the two submit
// dialogs, leaving, notices for new errors and the move to the results when the session is complete.
class PracticeScreenBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The question
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY questionChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY questionChanged)
    Q_PROPERTY(int number READ number NOTIFY questionChanged)
    Q_PROPERTY(int total READ total NOTIFY questionChanged)
    Q_PROPERTY(QString text READ text NOTIFY questionChanged)
    Q_PROPERTY(QVariantList options READ options NOTIFY questionChanged)  // [{letter, text}]
    Q_PROPERTY(QStringList optionLetters READ optionLetters NOTIFY questionChanged)
    Q_PROPERTY(int subjectNumber READ subjectNumber NOTIFY questionChanged)
    Q_PROPERTY(int subjectCount READ subjectCount NOTIFY questionChanged)
    Q_PROPERTY(QStringList subjects READ subjects NOTIFY questionChanged)
    Q_PROPERTY(QStringList completedSubjects READ completedSubjects NOTIFY questionChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY questionChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY questionChanged)
    Q_PROPERTY(bool timed READ timed NOTIFY questionChanged)
    // The answer and its judgement
    Q_PROPERTY(bool feedbackShown READ feedbackShown NOTIFY answerChanged)
    Q_PROPERTY(QVariantList optionStates READ optionStates NOTIFY answerChanged)  // OptionState per option
    // The letter shown as the candidate's answer (the one just given, else the saved one); empty for none.
    Q_PROPERTY(QString shownAnswer READ shownAnswer NOTIFY answerChanged)
    Q_PROPERTY(bool answerCorrect READ answerCorrect NOTIFY answerChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY answerChanged)
    // Each question of the subject: 0 unanswered, 1 answered
    Q_PROPERTY(QVariantList answered READ answered NOTIFY answerChanged)
    // Everything else
    Q_PROPERTY(int secondsRemaining READ secondsRemaining NOTIFY secondsRemainingChanged)
    // The session's whole duration in seconds: the timer bar's full length.
    Q_PROPERTY(int durationSeconds READ durationSeconds NOTIFY durationSecondsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool guest READ guest NOTIFY guestChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY completeChanged)
    Q_PROPERTY(bool submitDialogOpen READ submitDialogOpen NOTIFY submitDialogOpenChanged)
    // "Leave" was confirmed: the last answers are being sent before the page goes. Nothing is taken
    // meanwhile (answers, moves, dialogs).
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)
    Q_PROPERTY(tuvek::SaveStatus *saveStatus READ saveStatus CONSTANT)
    // The page is the current screen (bound to its StackView status); a leaving page shows and opens
    // nothing after a wait.
    Q_PROPERTY(bool active MEMBER m_active NOTIFY activeChanged)

public:
    explicit PracticeScreenBackend(QObject *parent = nullptr);
    ~PracticeScreenBackend() override;

    bool hasQuestion() const { return m_question.has_value(); }
    QString subject() const { return m_question ? m_question->subject : QString(); }
    int number() const { return m_question ? m_question->number : 0; }
    int total() const { return m_question ? m_question->total : 0; }
    QString text() const { return m_question ? m_question->text : QString(); }
    QVariantList options() const;
    QStringList optionLetters() const;
    int subjectNumber() const { return m_question ? m_question->subjectNumber : 0; }
    int subjectCount() const { return m_question ? m_question->subjectCount : 0; }
    QStringList subjects() const { return m_question ? m_question->subjects : QStringList(); }
    QStringList completedSubjects() const { return m_question ? m_question->completedSubjects : QStringList(); }
    bool hasPrevious() const { return m_question && m_question->hasPrevious; }
    bool nextEnabled() const;
    bool timed() const { return m_question && m_question->isTimed(); }
    bool feedbackShown() const { return m_lastCorrectAnswer.has_value(); }
    QVariantList optionStates() const;
    QString shownAnswer() const;
    bool answerCorrect() const { return m_lastAnswerCorrect.value_or(false); }
    QString explanation() const { return m_lastExplanation.value_or(QString()); }
    QVariantList answered() const { return m_answered; }
    int secondsRemaining() const { return m_secondsRemaining; }
    int durationSeconds() const { return m_durationSeconds; }
    bool leaving() const { return m_leaving; }
    bool loading() const { return m_loading; }
    bool guest() const { return m_guest; }
    bool complete() const { return m_complete; }
    bool submitDialogOpen() const { return m_submitDialog != nullptr; }
    SaveStatus *saveStatus() { return &m_saveStatus; }

    // The candidate's actions (buttons, option taps, keys).
    Q_INVOKABLE void answer(const QString &letter);
    Q_INVOKABLE void advance();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void jumpToQuestion(int number);
    Q_INVOKABLE void openJumpSheet();
    Q_INVOKABLE void openSubmitDialog();
    // The submit dialog's keys: Y confirms, R returns.
    Q_INVOKABLE void closeSubmitDialog(const QString &result);
    Q_INVOKABLE void confirmExit();
    // The platform's back action: ignored while loading, else the leave question.
    Q_INVOKABLE void backAction();

Q_SIGNALS:
    void questionChanged();
    void answerChanged();
    void secondsRemainingChanged();
    void loadingChanged();
    void guestChanged();
    void completeChanged();
    void submitDialogOpenChanged();
    void activeChanged();
    void durationSecondsChanged();
    void leavingChanged();
    // A timed examination reached a time warning (600 or 300 seconds left); the page shows its notice.
    void timeWarning(int secondsLeft);

private:
    void sync();
    QQuickItem *screen() const;
    QObject *openScreenDialog(const QString &file, const QVariantMap &properties = {});
    QCoro::Task<> _advance();
    QCoro::Task<> _showJumpSheet();
    QCoro::Task<> _showJambSubmitModal();
    QCoro::Task<> _submit();
    QCoro::Task<> _confirmExit();
    void precacheNewImages();

    PracticeSession m_session;
    SaveStatus m_saveStatus;
    std::optional<Question> m_question;
    std::optional<QString> m_lastAnswerLetter;
    std::optional<bool> m_lastAnswerCorrect;
    std::optional<QString> m_lastCorrectAnswer;
    std::optional<QString> m_lastExplanation;
    QVariantList m_answered;
    int m_secondsRemaining = 0;
    int m_durationSeconds = 0;
    bool m_loading = false;
    bool m_guest = false;
    bool m_complete = false;
    bool m_leaveAsked = false;  // the leave question is open
    bool m_leaving = false;
    bool m_active = true;
    std::optional<QString> m_lastError;
    QPointer<QObject> m_submitDialog;
    QPointer<ImagePrecache> m_precache;
};

} // namespace tuvek
