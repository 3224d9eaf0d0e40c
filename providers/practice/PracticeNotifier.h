#pragma once

#include "core/Clock.h"
#include "providers/practice/QuestionImageQueue.h"
#include "models/practice/PracticeResponse.h"
#include "models/practice/PracticeState.h"
#include "providers/practice/LocalSession.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvek {

class PracticeOutbox;
class PracticeService;
class WriteChain;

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

// Runs practice sessions: the one app-wide owner of the running session. It adopts a session from the
// server's reply, loads its packs, records answers (each one durable in the outbox before it is sent),
// moves through questions and subjects, keeps the clock, syncs in the background and finishes the
// session. Every change publishes a new immutable PracticeState (`stateChanged`). Failures are
// published as `error` (and `errorCode` for refused starts); the operations then return false.
class PracticeNotifier : public QObject
{
    Q_OBJECT
public:
    // The production controller: a PracticeService over the shared API client, the shared outbox and
    // the real clock.
    explicit PracticeNotifier(QObject *parent = nullptr);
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
    // returns the reveal record ("question_number", "total_questions", "correct_answer", "explanation")
    // and stays; the next call moves on.
    QCoro::Task<std::optional<QVariantMap>> next();
    QCoro::Task<> previous();
    QCoro::Task<> jump(JumpTarget target);
    // With every subject completed, finishes the session. Otherwise returns the confirmation record
    // ("completed", "total", "remaining") and changes nothing.
    QCoro::Task<std::optional<QVariantMap>> submit();
    QCoro::Task<> forceSubmit();
    // Syncs for at most 2 seconds, then resets. Unsent answers stay in the outbox for a later resume.
    QCoro::Task<> leave();
    void reset();

    QStringList takeNewImageUrls();
    bool hasNewImages() const;

    // The lifecycle observer: refreshes the view on return and syncs on every change.
    void didChangeAppLifecycleState(AppLifecycleState state);
    void onApplicationStateChanged(Qt::ApplicationState state);

    // The running session (read-only), or none.
    const LocalSession *session() const { return _session.get(); }

    static constexpr std::chrono::milliseconds tickInterval{1000};
    static constexpr std::chrono::milliseconds flushDelay{700};
    static constexpr int ticksPerSync = 8;
    static constexpr std::chrono::seconds finishRetryInterval{5};
    static constexpr std::chrono::seconds leaveSyncLimit{2};

Q_SIGNALS:
    void stateChanged();
    // A sync run ended (the controller is no longer flushing).
    void flushIdle();

private:
    void _set(PracticeState state);
    void _publish(bool clearFeedback = false);
    void _afterNav();
    QCoro::Task<bool> _adopt(PracticeResponse reply, bool guest, std::optional<QString> demoKey);
    QCoro::Task<bool> _ensurePack(QString subject);
    QCoro::Task<> _prefetchPacks();
    QList<PackQuestion> _parsePack(const QJsonObject &pack);
    QCoro::Task<> _finish(QString kind);
    QCoro::Task<> _enqueueAnswer(QString answeredAt, QString letter, qint64 questionId,
                                 QString sessionId);
    QCoro::Task<> _pruneOutbox();
    // True when the session is timed and out of time: then force-submits and the caller stops.
    bool _expiredNow() const;
    QString _answerTime();
    bool _isCurrent(quint64 serial) const { return _session && _sessionSerial == serial; }
    void _failStart(const PracticeResponse &reply, const QString &fallback);
    void _failWithError(const QString &text);

    // Timing and sync.
    void _startTicker();
    void _stopTimers();
    void _onTick();
    void _scheduleFlush();
    QCoro::Task<> _flush();
    QCoro::Task<> _refreshPending();

    std::unique_ptr<PracticeService> _service;
    PracticeOutbox *_outbox;
    Clock *_clock;
    PracticeState m_state;

    std::unique_ptr<LocalSession> _session;
    quint64 _sessionSerial = 0;  // raised by every adoption
    std::unique_ptr<ClockTimer> _ticker;
    std::unique_ptr<ClockTimer> _flushTimer;
    int _tickCount = 0;
    bool _flushing = false;
    bool _flushAgain = false;
    bool _positionDirty = false;
    quint64 _positionVersion = 0;  // raised by every move
    bool _finishing = false;
    std::optional<std::chrono::microseconds> _lastFinishAt;  // monotonic time
    WriteChain *_writeChain;
    QuestionImageQueue _images;
    QDateTime _lastAnswerAt;
};

// The app-wide holder of the practice controller.
inline PracticeNotifier *practiceProvider()
{
    return PracticeNotifier::instance();
}

} // namespace tuvek
