#pragma once

#include "core/Clock.h"
#include "models/practice/PracticeKinds.h"
#include "models/practice/PracticeResponse.h"
#include "models/practice/PracticeState.h"
#include "providers/practice/LocalSession.h"
#include "providers/practice/QuestionImageQueue.h"

#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class AnswerSync;
class PackLoader;
class PracticeOutbox;
class PracticeService;
class Preferences;
class SessionClock;

// The app's lifecycle as the practice engine sees it.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

// Qt's application states mapped onto the lifecycle: active -> resumed, inactive -> inactive,
// hidden -> hidden, suspended -> paused.
AppLifecycleState lifecycleFromApplicationState(Qt::ApplicationState state);

// Where `jump` goes: a subject (by name, case and surrounding spaces ignored) or, without one, a
// 1-based question number in the current subject.
struct JumpTarget {
    std::optional<int> question;
    std::optional<QString> subject;
};

// Runs practice sessions: the one app-wide owner of the running session. A thin coordinator over
// named pieces: SessionFacts (reply -> session facts), SubjectNavigation (moves on the LocalSession),
// PackLoader (packs on demand and in the background), AnswerSync (outbox writes, debounced sync,
// pending count, save state) and SessionClock (tick, expiry, retry pacing). Every change publishes a
// new immutable PracticeState (`stateChanged`) and notifies each screen-bound property that changed;
// the one-second tick notifies only the time properties. Failures are published as `error` (and
// `errorCode` for refused starts); the operations then return false.
class PracticeNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY errorChanged)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY sessionChanged)
    Q_PROPERTY(bool guest READ guest NOTIFY sessionChanged)
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY remainingSecondsChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY remainingSecondsChanged)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY timerRunningChanged)
    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY questionChanged)
    Q_PROPERTY(QString currentSubject READ currentSubject NOTIFY questionChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY questionChanged)
    Q_PROPERTY(int questionCount READ questionCount NOTIFY questionChanged)
    Q_PROPERTY(QString selectedLetter READ selectedLetter NOTIFY questionChanged)
    Q_PROPERTY(int answeredCount READ answeredCount NOTIFY answeredCountChanged)
    Q_PROPERTY(QString lastAnswerLetter READ lastAnswerLetter NOTIFY answerFeedbackChanged)
    Q_PROPERTY(int pendingSync READ pendingSync NOTIFY pendingSyncChanged)
    Q_PROPERTY(tuvek::SaveState saveState READ saveState NOTIFY saveStateChanged)
    Q_PROPERTY(bool allSaved READ allSaved NOTIFY saveStateChanged)
    Q_PROPERTY(int packVersion READ packVersion NOTIFY packVersionChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY isCompleteChanged)
public:
    // What the controller works with; each one left empty is the process-wide default (a
    // PracticeService over the shared API client, the shared outbox, the real clock, the shared
    // preferences store for the guest key).
    struct Dependencies {
        std::unique_ptr<PracticeService> service;
        PracticeOutbox *outbox = nullptr;
        Clock *clock = nullptr;
        Preferences *preferences = nullptr;
    };

    explicit PracticeNotifier(QObject *parent = nullptr);
    explicit PracticeNotifier(Dependencies dependencies, QObject *parent = nullptr);
    // For tests and tools: any service, outbox and clock (none of them owned except the service).
    PracticeNotifier(std::unique_ptr<PracticeService> service, PracticeOutbox *outbox, Clock *clock,
                     QObject *parent = nullptr);
    ~PracticeNotifier() override;

    // The app-wide controller, created on first use and kept for the app's run.
    static PracticeNotifier *instance();
    // The app-wide controller if anything has asked for it yet, else nullptr.
    static PracticeNotifier *createdInstance();

    const PracticeState &state() const { return m_state; }

    // Starts a signed-in session. year is sent with "government", practiceSetId with "practice".
    QCoro::Task<bool> startPractice(QString mode, std::optional<qint64> practiceSetId,
                                    QString questionType, QString subject, std::optional<int> year);
    // Starts a guest session with the stored guest key (if any) and stores the key handed out.
    QCoro::Task<bool> startDemo(QString mode);
    // Adopts the unfinished session the server reports; force-submits it at once when its time is up.
    QCoro::Task<bool> resumeSession(bool guest = false);

    QCoro::Task<> answer(QString letter);
    // Moves forward. In "untimed" sessions, leaving an unanswered question with a known solution first
    // returns its reveal record and stays; the next call moves on.
    QCoro::Task<std::optional<RevealRecord>> next();
    QCoro::Task<> previous();
    QCoro::Task<> jump(JumpTarget target);
    // With every subject completed, finishes the session. Otherwise returns the submit check and
    // changes nothing.
    QCoro::Task<std::optional<SubmitCheck>> submit();
    QCoro::Task<> forceSubmit();
    // Lets go of the session: a sync for at most 2 seconds, then a reset. Unsent answers stay in the
    // outbox for a later resume. Answers the disk refused are first written again and, if the disk still
    // refuses them, sent in a sync of their own; when some are still neither saved nor sent, nothing is
    // let go and their number is returned (0 otherwise): the candidate may stay, or leave with
    // `leaveUnsaved`.
    QCoro::Task<int> leave();
    // Lets go of the session although some answers are neither saved nor sent: they are kept in memory
    // for the rest of the run, and a resume of the session in this run lays them over it again.
    void leaveUnsaved();
    // Answers of the running session whose disk write failed (held in memory only).
    int unsavedAnswers() const;
    void reset();
    // The candidate signed out (log-out or forced logout): nothing is sent any more; the session's
    // answers still on their way to the disk get at most 2 seconds to land, then the controller resets.
    // The outbox keeps them for a later resume by the same candidate.
    QCoro::Task<> signedOut();
    // Registers `signedOut` as the practice step of the sign-out hooks (log-out and the clearing after a
    // forced logout). The app-wide controller does this when it is created.
    void watchSignOut();

    QStringList takeNewImageUrls();
    bool hasNewImages() const;

    // The lifecycle observer: refreshes the view on return and syncs on every change.
    void didChangeAppLifecycleState(AppLifecycleState state);
    void onApplicationStateChanged(Qt::ApplicationState state);

    // The running session (read-only), or none.
    const LocalSession *session() const { return m_session.get(); }

    // Screen-bound properties.
    bool loading() const { return m_state.loading(); }
    QString error() const { return m_state.error().value_or(QString()); }
    QString errorCode() const { return m_state.errorCode().value_or(QString()); }
    QString sessionId() const { return m_state.sessionId().value_or(QString()); }
    bool guest() const { return m_state.guest(); }
    int remainingSeconds() const { return m_state.secondsRemaining(); }
    QString timeText() const;
    bool timerRunning() const { return m_state.timerRunning(); }
    bool hasQuestion() const { return m_state.question().has_value(); }
    QString currentSubject() const;
    int currentIndex() const;
    int questionCount() const;
    QString selectedLetter() const;
    int answeredCount() const { return m_answeredCount; }
    QString lastAnswerLetter() const { return m_state.lastAnswerLetter().value_or(QString()); }
    int pendingSync() const { return m_state.pendingSync(); }
    SaveState saveState() const;
    bool allSaved() const { return saveState() == SaveState::Saved; }
    int packVersion() const { return m_state.packVersion(); }
    bool isComplete() const { return m_state.isComplete(); }

    static constexpr std::chrono::milliseconds tickInterval{1000};
    static constexpr std::chrono::milliseconds flushDelay{700};
    static constexpr int ticksPerSync = 8;
    static constexpr std::chrono::seconds finishRetryInterval{5};
    static constexpr std::chrono::seconds leaveSyncLimit{2};

Q_SIGNALS:
    void stateChanged();
    // A sync run ended (the controller is no longer flushing).
    void flushIdle();
    // A timed session has 600 or 300 seconds left: show the warning (once per session and moment).
    void timeWarning(int secondsLeft);

    void loadingChanged();
    void errorChanged();
    void sessionChanged();
    void remainingSecondsChanged();
    void timerRunningChanged();
    void questionChanged();
    void answeredCountChanged();
    void answerFeedbackChanged();
    void pendingSyncChanged();
    void saveStateChanged();
    void packVersionChanged();
    void isCompleteChanged();

private:
    // Publication (PracticeNotifierPublish.cpp).
    void _set(PracticeState state);
    void _setQuietly(PracticeState state);
    void _notifyChanges(const PracticeState &before);
    void _publish(bool clearFeedback = false);
    void _afterNav();
    void _failStart(const PracticeResponse &reply, const QString &fallback);
    void _failWithError(const QString &text);
    void _onTicked(int seconds);

    // Sessions (PracticeNotifier.cpp).
    QCoro::Task<bool> _adopt(PracticeResponse reply, bool guest, std::optional<QString> demoKey);
    QCoro::Task<bool> _ensurePack(QString subject);
    void _storePack(const QString &subject, QList<PackQuestion> questions);
    QCoro::Task<> _finish(FinishKind kind);
    void _forgetSession();
    bool _isCurrent(quint64 serial) const { return m_session && m_sessionSerial == serial; }
    std::optional<QString> _storedGuestKey() const;
    void _storeGuestKey(const QString &key, const QString &mode);

    // Answers and moves (PracticeNavigation.cpp).
    // True when the session is timed and out of time: then the caller force-submits and stops.
    bool _expiredNow() const;

    std::unique_ptr<PracticeService> m_service;
    PracticeOutbox *m_outbox;
    Clock *m_clock;
    Preferences *m_preferences;  // nullptr: the process-wide store, looked up on use
    PracticeState m_state;

    std::unique_ptr<LocalSession> m_session;
    quint64 m_sessionSerial = 0;  // raised by every adoption
    bool m_finishing = false;
    int m_answeredCount = 0;
    std::optional<QString> m_guestKeyInMemory;  // the guest key of this run when storing it failed
    SessionClock *m_clockTicker;
    PackLoader *m_packs;
    AnswerSync *m_sync;
    QuestionImageQueue m_images;
};

// The app-wide holder of the practice controller.
inline PracticeNotifier *practiceProvider()
{
    return PracticeNotifier::instance();
}

} // namespace tuvek
