#include "providers/practice/PracticeNotifier.h"

#include "core/Preferences.h"
#include "services/practice/DemoStorage.h"
#include "models/Decode.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"
#include "providers/ErrorText.h"
#include "providers/practice/WriteChain.h"
#include "core/SignalWait.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>


#include <algorithm>
#include <exception>

namespace tuvek {

using namespace std::chrono;

namespace {

const QString kNoConnection = QStringLiteral(
    "No connection. Your answers are saved on this phone. Try again when you are online.");

// The text form of the exception in flight.
QString currentErrorText()
{
    return errorTextOf(std::current_exception(), QStringLiteral("Something went wrong. Please try again."));
}

std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    return decode::textOf(object.value(key));
}

// An array's elements in text form; anything else gives an empty list.
QStringList strings(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &v : value.toArray())
        out.append(decode::textOf(v).value_or(QString()));
    return out;
}

std::optional<qint64> truncatedNumber(const QJsonObject &object, QLatin1StringView key)
{
    return decode::numberTruncated(object.value(key));
}

QDateTime parseServerTime(const QJsonObject &object, QLatin1StringView key)
{
    const std::optional<QString> text = textOf(object, key);
    if (!text)
        return {};
    return PracticeOutbox::parseAnswerTime(*text);
}

// Waits for the controller's running sync to end, or for the clock's limit, whichever comes first.
class SyncWait : public QObject
{
    Q_OBJECT
public:
    bool released = false;
    void release()
    {
        if (released)
            return;
        released = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

} // namespace

AppLifecycleState lifecycleFromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::Paused;
    }
    return AppLifecycleState::Inactive;
}

PracticeNotifier::PracticeNotifier(QObject *parent)
    : PracticeNotifier(std::make_unique<PracticeService>(), PracticeOutbox::instance(), Clock::system(),
                       parent)
{
}

PracticeNotifier::PracticeNotifier(std::unique_ptr<PracticeService> service, PracticeOutbox *outbox,
                                   Clock *clock, QObject *parent)
    : QObject(parent)
    , _service(std::move(service))
    , _outbox(outbox)
    , _clock(clock)
    , _ticker(clock->createTimer())
    , _flushTimer(clock->createTimer())
    , _writeChain(new WriteChain(this))
{
    _ticker->setSingleShot(false);
    _flushTimer->setSingleShot(true);
    connect(_ticker.get(), &ClockTimer::timeout, this, &PracticeNotifier::_onTick);
    connect(_flushTimer.get(), &ClockTimer::timeout, this, [this] { _flush(); });
}

PracticeNotifier::~PracticeNotifier()
{
    // Disposal: no more lifecycle reactions, timers or publications.
    disconnect();
    _stopTimers();
}

namespace {
PracticeNotifier *s_instance = nullptr;
}

PracticeNotifier *PracticeNotifier::instance()
{
    if (!s_instance)
        s_instance = new PracticeNotifier();
    return s_instance;
}

PracticeNotifier *PracticeNotifier::createdInstance()
{
    return s_instance;
}

// ---- publishing -------------------------------------------------------------------------------

void PracticeNotifier::_set(PracticeState state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void PracticeNotifier::_publish(bool clearFeedback)
{
    const bool timed = _session && _session->isTimed();
    const int seconds = timed ? _session->secondsRemaining() : 0;
    PracticeStateChanges changes;
    if (_session)
        changes.question = _session->buildQuestion();
    changes.secondsRemaining = seconds;
    changes.timerRunning = timed && seconds > 0;
    changes.clearAnswerFeedback = clearFeedback;
    _set(m_state.copyWith(changes));
}

void PracticeNotifier::_afterNav()
{
    _positionDirty = true;
    ++_positionVersion;
    _publish(true);
    _scheduleFlush();
}

void PracticeNotifier::_failStart(const PracticeResponse &reply, const QString &fallback)
{
    PracticeStateChanges changes{.loading = false, .error = reply.message.value_or(fallback)};
    changes.errorCode = reply.error;
    // A refusal without a code must not leave the code of an earlier refusal behind.
    _set(m_state.copyWith({.clearError = true}).copyWith(changes));
}

void PracticeNotifier::_failWithError(const QString &text)
{
    _set(m_state.copyWith({.loading = false, .error = text}));
}

// ---- starting and adopting --------------------------------------------------------------------

QCoro::Task<bool> PracticeNotifier::startPractice(QString mode, std::optional<qint64> practiceSetId,
                                                  QString questionType, QString subject,
                                                  std::optional<int> year)
{
    QPointer<PracticeNotifier> self(this);
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    try {
        PracticeResponse reply =
            co_await _service->start(mode, practiceSetId, questionType, subject, year);
        if (!self)
            co_return false;
        if (reply.success && reply.question)
            co_return co_await _adopt(std::move(reply), false, std::nullopt);
        _failStart(reply, QStringLiteral("Could not start practice."));
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::startDemo(QString mode)
{
    QPointer<PracticeNotifier> self(this);
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    try {
        const std::optional<QString> stored = DemoStorage::key();
        PracticeResponse reply = co_await _service->startDemo(mode, stored);
        if (!self)
            co_return false;
        if (reply.success && reply.question) {
            QString key = reply.sessionKey.value_or(stored.value_or(QString()));
            if (!key.isEmpty())
                DemoStorage::save(key, mode);
            co_return co_await _adopt(std::move(reply), true, key);
        }
        _failStart(reply, QStringLiteral("Could not start demo."));
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::resumeSession(bool guest)
{
    QPointer<PracticeNotifier> self(this);
    _stopTimers();
    _session.reset();
    _set(PracticeState().copyWith({.loading = true}));
    try {
        std::optional<QString> key;
        if (guest) {
            key = DemoStorage::key();
            if (!key || key->isEmpty()) {
                _failWithError(QStringLiteral("No saved demo session to resume."));
                co_return false;
            }
        }
        const QJsonObject raw = co_await _service->currentRaw(key);
        if (!self)
            co_return false;
        const QJsonValue session = raw.value(QLatin1String("session"));
        const QJsonValue question = raw.value(QLatin1String("question"));
        const bool open = raw.value(QLatin1String("success")) == QJsonValue(true) && session.isObject()
            && question.isObject()
            && session.toObject().value(QLatin1String("is_completed")) != QJsonValue(true);
        if (!open) {
            _failWithError(QStringLiteral("There is no active practice to resume."));
            co_return false;
        }
        const PracticeResponse decoded = PracticeResponse::fromJson(raw);
        PracticeResponse reply;
        reply.success = true;
        reply.question = question.toObject();
        reply.sessionId = textOf(session.toObject(), QLatin1String("session_id"));
        reply.pack = decoded.pack;
        reply.local = decoded.local;
        const bool adopted = co_await _adopt(std::move(reply), guest, key);
        if (!self)
            co_return false;
        if (adopted && _session && _session->expired())
            co_await forceSubmit();
        co_return adopted;
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::_adopt(PracticeResponse reply, bool guest,
                                           std::optional<QString> demoKey)
{
    QPointer<PracticeNotifier> self(this);
    _images.clear();
    const QJsonObject q = reply.question.value_or(QJsonObject());
    const QJsonObject local = reply.local.value_or(QJsonObject());

    const QString currentSubject = textOf(local, QLatin1String("current_subject"))
                                       .value_or(textOf(q, QLatin1String("subject")).value_or(QString()));

    std::optional<QJsonObject> pack = reply.pack;
    if (!pack) {
        const PracticeResponse packReply = co_await _service->pack(currentSubject, demoKey);
        if (!self)
            co_return false;
        pack = packReply.pack;
    }
    if (!pack) {
        _failWithError(QStringLiteral("Could not load the questions. Please try again."));
        co_return false;
    }

    const QJsonValue clockValue = local.value(QLatin1String("clock"));
    const QJsonObject clock = clockValue.isObject() ? clockValue.toObject() : q;
    const QDateTime started = parseServerTime(clock, QLatin1String("session_started_at"));
    const QDateTime serverNow = parseServerTime(clock, QLatin1String("server_now"));
    microseconds serverElapsed{0};
    if (started.isValid() && serverNow.isValid())
        serverElapsed = std::max(microseconds(milliseconds(started.msecsTo(serverNow))), microseconds(0));

    LocalSession::Facts facts;
    facts.subjectOrder = strings(local.value(QLatin1String("subject_order")));
    if (facts.subjectOrder.isEmpty())
        facts.subjectOrder = strings(q.value(QLatin1String("subject_names")));
    if (facts.subjectOrder.isEmpty())
        facts.subjectOrder = QStringList{currentSubject};
    facts.sessionId = textOf(local, QLatin1String("session_id")).value_or(reply.sessionId.value_or(QString()));
    facts.mode = textOf(local, QLatin1String("mode"))
                     .value_or(textOf(q, QLatin1String("mode")).value_or(QStringLiteral("timed")));
    facts.subjectsCompleted = strings(local.value(QLatin1String("subjects_completed")));
    if (const auto index = truncatedNumber(local, QLatin1String("current_question_index")))
        facts.index = int(*index);
    else
        facts.index = int(truncatedNumber(q, QLatin1String("question_number")).value_or(1) - 1);
    facts.examDurationMinutes = int(truncatedNumber(clock, QLatin1String("exam_duration_minutes"))
                                        .value_or(truncatedNumber(q, QLatin1String("exam_duration_minutes"))
                                                      .value_or(120)));
    facts.subject = currentSubject;
    facts.serverElapsed = serverElapsed;

    auto session = std::make_unique<LocalSession>(_clock, facts);
    session->packs.insert(packSubject(*pack, currentSubject), _parsePack(*pack));
    for (const ServerAnswer &a : decodeServerAnswers(local))
        session->answers.insert(a.questionId, LocalAnswer{a.letter});

    // Unsent answers on this machine are newer than the server's copy: lay them over it.
    const QString sessionId = session->sessionId;
    QList<OutboxRecord> unsent;
    try {
        unsent = co_await _outbox->forSession(sessionId);
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not read the outbox:" << currentErrorText();
    }
    if (!self)
        co_return false;
    for (const OutboxRecord &r : std::as_const(unsent))
        session->answers.insert(r.questionId, LocalAnswer{r.answer});

    _session = std::move(session);
    ++_sessionSerial;
    _positionDirty = false;
    _finishing = false;
    _lastFinishAt.reset();

    PracticeState adopted = PracticeState::adopted(sessionId, demoKey, guest);
    _set(adopted);
    _publish(true);
    _startTicker();
    _pruneOutbox();
    _prefetchPacks();
    _flush();
    _refreshPending(); // answers waiting from an earlier run count as pending until acknowledged
    co_return true;
}

QList<PackQuestion> PracticeNotifier::_parsePack(const QJsonObject &pack)
{
    QList<PackQuestion> questions = decodePackQuestions(pack);
    _images.queuePack(questions);
    return questions;
}

QCoro::Task<> PracticeNotifier::_pruneOutbox()
{
    try {
        co_await _outbox->pruneStale(_clock->now());
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not prune the outbox:" << currentErrorText();
    }
}

QCoro::Task<bool> PracticeNotifier::_ensurePack(QString subject)
{
    if (!_session)
        co_return false;
    if (!_session->packs.value(subject).isEmpty())
        co_return true;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = _sessionSerial;
    const QString failure = QStringLiteral("Could not load %1. Check your connection.").arg(subject);
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    try {
        const PracticeResponse reply = co_await _service->pack(subject, m_state.demoKey());
        if (!self)
            co_return false;
        if (reply.success && reply.pack && _isCurrent(serial)) {
            const QList<PackQuestion> questions = _parsePack(*reply.pack);
            _session->packs.insert(subject, questions);
            _set(m_state.copyWith({.loading = false, .packVersion = m_state.packVersion() + 1}));
            co_return !questions.isEmpty();
        }
        _failWithError(reply.message.value_or(failure));
    } catch (...) {
        if (self)
            _failWithError(failure);
    }
    co_return false;
}

QCoro::Task<> PracticeNotifier::_prefetchPacks()
{
    if (!_session)
        co_return;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = _sessionSerial;
    const QStringList order = _session->subjectOrder;
    for (const QString &subject : order) {
        if (!self || !_isCurrent(serial))
            co_return;
        if (_session->packs.contains(subject))
            continue;
        try {
            const PracticeResponse reply = co_await _service->pack(subject, m_state.demoKey());
            if (!self)
                co_return;
            if (_isCurrent(serial) && reply.success && reply.pack && !_session->packs.contains(subject)) {
                _session->packs.insert(subject, _parsePack(*reply.pack));
                _set(m_state.copyWith({.packVersion = m_state.packVersion() + 1}));
            }
        } catch (...) {
            // Background loading is best effort; the pack is loaded again on demand.
        }
    }
}

// ---- answering and moving ---------------------------------------------------------------------

bool PracticeNotifier::_expiredNow() const
{
    return _session && _session->isTimed() && _session->expired();
}

QString PracticeNotifier::_answerTime()
{
    // Answer times identify a record's version in the outbox, so they must never repeat, even when
    // two answers fall in the same millisecond or the wall clock was set back.
    QDateTime at = _clock->now();
    if (_lastAnswerAt.isValid() && at <= _lastAnswerAt)
        at = _lastAnswerAt.addMSecs(1);
    _lastAnswerAt = at;
    return PracticeOutbox::formatAnswerTime(at);
}

QCoro::Task<> PracticeNotifier::answer(QString letter)
{
    if (!_session || m_state.isComplete() || !m_state.question())
        co_return;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return;
    }
    const PackQuestion *q = _session->currentQuestion();
    if (!q)
        co_return;
    const QString answeredAt = _answerTime();
    _session->answers.insert(q->id, LocalAnswer{letter});

    const bool judged = _session->mode == QLatin1String("untimed") && q->correctAnswer.has_value();
    const bool correct = judged && letter == *q->correctAnswer;
    PracticeStateChanges feedback;
    feedback.question = _session->buildQuestion();
    feedback.lastAnswerLetter = letter;
    if (judged) {
        feedback.lastAnswerCorrect = correct;
        feedback.lastCorrectAnswer = q->correctAnswer;
        if (!correct)
            feedback.lastExplanation = q->explanation;
    }
    feedback.clearError = true;
    // The feedback describes this answer only: nothing of an earlier answer may stay behind.
    _set(m_state.copyWith({.clearAnswerFeedback = true}).copyWith(feedback));

    const qint64 questionId = q->id;
    const QString sessionId = _session->sessionId;
    _writeChain->append([this, answeredAt, letter, questionId, sessionId] {
        return _enqueueAnswer(answeredAt, letter, questionId, sessionId);
    });
    _scheduleFlush();
}

QCoro::Task<> PracticeNotifier::_enqueueAnswer(QString answeredAt, QString letter, qint64 questionId,
                                               QString sessionId)
{
    QPointer<PracticeNotifier> self(this);
    co_await _outbox->enqueue(answeredAt, letter, questionId, sessionId);
    if (!self)
        co_return;
    co_await _refreshPending();
}

QCoro::Task<std::optional<QVariantMap>> PracticeNotifier::next()
{
    if (!_session || m_state.isComplete())
        co_return std::nullopt;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return std::nullopt;
    }
    const PackQuestion *q = _session->currentQuestion();
    if (!q)
        co_return std::nullopt;
    const int i = _session->clampedIndex();
    const int total = int(_session->currentPack().size());

    if (_session->mode == QLatin1String("untimed") && q->correctAnswer && !_session->answers.contains(q->id)
        && !_session->revealed.contains(q->id)) {
        _session->revealed.insert(q->id);
        co_return QVariantMap{
            {QStringLiteral("question_number"), i + 1},
            {QStringLiteral("total_questions"), total},
            {QStringLiteral("correct_answer"), *q->correctAnswer},
            {QStringLiteral("explanation"),
             q->explanation.value_or(QStringLiteral("No explanation provided."))},
        };
    }

    if (i + 1 < total) {
        _session->index = i + 1;
    } else {
        LocalSession &s = *_session;
        QStringList remaining;
        for (const QString &subject : std::as_const(s.subjectOrder)) {
            if (!s.subjectsCompleted.contains(subject) && subject != s.subject)
                remaining.append(subject);
        }
        const QString leaving = s.subject;
        bool appended = false;
        if (!s.subjectsCompleted.contains(leaving)) {
            s.subjectsCompleted.append(leaving);
            appended = true;
        }
        if (!remaining.isEmpty()) {
            QString target;
            for (const QString &subject : std::as_const(s.subjectOrder)) {
                if (!s.subjectsCompleted.contains(subject)) {
                    target = subject;
                    break;
                }
            }
            QPointer<PracticeNotifier> self(this);
            const quint64 serial = _sessionSerial;
            const bool loaded = co_await _ensurePack(target);
            if (!self || !_isCurrent(serial))
                co_return std::nullopt;
            if (!loaded) {
                if (appended) {
                    const qsizetype at = _session->subjectsCompleted.lastIndexOf(leaving);
                    if (at >= 0)
                        _session->subjectsCompleted.removeAt(at);
                }
                _publish();
                co_return std::nullopt;
            }
            _session->subject = target;
            _session->index = 0;
        }
    }
    _afterNav();
    co_return std::nullopt;
}

QCoro::Task<> PracticeNotifier::previous()
{
    if (!_session || m_state.isComplete())
        co_return;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return;
    }
    // An index beyond the pack shows its last question; going back starts from there.
    const int shown = _session->clampedIndex();
    if (shown > 0) {
        _session->index = shown - 1;
        _afterNav();
    }
}

QCoro::Task<> PracticeNotifier::jump(JumpTarget target)
{
    if (!_session || m_state.isComplete())
        co_return;
    if (_expiredNow()) {
        co_await forceSubmit();
        co_return;
    }
    if (target.subject) {
        const QString wanted = target.subject->trimmed().toLower();
        std::optional<QString> match;
        for (const QString &subject : std::as_const(_session->subjectOrder)) {
            if (subject.toLower() == wanted)
                match = subject;
        }
        if (!match) {
            _set(m_state.copyWith(
                {.error = QStringLiteral("'%1' is not part of this practice.").arg(*target.subject)}));
            co_return;
        }
        QPointer<PracticeNotifier> self(this);
        const quint64 serial = _sessionSerial;
        const bool loaded = co_await _ensurePack(*match);
        if (!self || !_isCurrent(serial) || !loaded)
            co_return;
        _session->subject = *match;
        _session->index = 0;
        _afterNav();
    } else if (target.question) {
        const int n = *target.question;
        const int length = int(_session->currentPack().size());
        if (n < 1 || n > length) {
            _set(m_state.copyWith({.error = QStringLiteral("Invalid question number. There are %1 questions in %2.")
                                                .arg(QString::number(length), _session->subject)}));
            co_return;
        }
        _session->index = n - 1;
        _afterNav();
    }
}

// ---- finishing --------------------------------------------------------------------------------

QCoro::Task<std::optional<QVariantMap>> PracticeNotifier::submit()
{
    if (!_session)
        co_return std::nullopt;
    const QStringList &order = _session->subjectOrder;
    const QStringList &completed = _session->subjectsCompleted;
    if (completed.size() >= order.size()) {
        co_await _finish(_session->isTimed() ? QStringLiteral("submit") : QStringLiteral("done"));
        co_return std::nullopt;
    }
    QStringList remaining;
    for (const QString &subject : order) {
        if (!completed.contains(subject))
            remaining.append(subject);
    }
    co_return QVariantMap{
        {QStringLiteral("completed"), int(completed.size())},
        {QStringLiteral("total"), int(order.size())},
        {QStringLiteral("remaining"), remaining},
    };
}

QCoro::Task<> PracticeNotifier::forceSubmit()
{
    co_await _finish(QStringLiteral("force-submit"));
}

QCoro::Task<> PracticeNotifier::_finish(QString kind)
{
    if (!_session || _finishing || m_state.isComplete())
        co_return;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = _sessionSerial;
    const QString sessionId = _session->sessionId;
    const std::optional<QString> demoKey = m_state.demoKey();
    _finishing = true;
    _lastFinishAt = _clock->monotonic();
    _flushTimer->stop();
    _set(m_state.copyWith({.loading = true, .clearError = true, .clearAnswerFeedback = true}));

    try {
        co_await _writeChain->drained();
        if (!self)
            co_return;
        if (!_isCurrent(serial))
            throw std::runtime_error("session replaced");
        const QList<OutboxRecord> records = co_await _outbox->forSession(sessionId);
        if (!self)
            co_return;
        if (!_isCurrent(serial))
            throw std::runtime_error("session replaced");
        const QJsonObject body = progressBody(sessionId, records, _session->position());
        PracticeResponse reply;
        if (kind == QLatin1String("submit"))
            reply = co_await _service->submit(body, demoKey);
        else if (kind == QLatin1String("done"))
            reply = co_await _service->done(body, demoKey);
        else
            reply = co_await _service->forceSubmit(body, demoKey);
        if (!self)
            co_return;
        if (reply.results) {
            // Decode before anything is deleted: a malformed reply leaves the session open.
            const PracticeResults results = PracticeResults::fromJson(*reply.results);
            try {
                co_await _outbox->removeForSession(sessionId);
            } catch (...) {
                // The server holds these answers now; stale records age out of the outbox.
                qWarning().noquote() << "[Practice] Could not clear the finished session's outbox:"
                                     << currentErrorText();
            }
            if (!self)
                co_return;
            if (_isCurrent(serial)) {
                _session.reset();
                _ticker->stop();
                _set(m_state.copyWith({.loading = false,
                                       .timerRunning = false,
                                       .isComplete = true,
                                       .results = results,
                                       .pendingSync = 0}));
            }
        } else if (_isCurrent(serial)) {
            _failWithError(reply.message.value_or(
                QStringLiteral("Could not submit. Check your connection and try again.")));
        }
    } catch (...) {
        if (self && _isCurrent(serial))
            _failWithError(kNoConnection);
    }
    if (self && _sessionSerial == serial)
        _finishing = false;
}

QCoro::Task<> PracticeNotifier::leave()
{
    QPointer<PracticeNotifier> self(this);
    _flushTimer->stop();
    _flush();
    if (_flushing) {
        SyncWait wait;
        auto limit = _clock->singleShot(leaveSyncLimit);
        connect(limit.get(), &ClockTimer::timeout, &wait, &SyncWait::release);
        connect(this, &PracticeNotifier::flushIdle, &wait, &SyncWait::release);
        if (!wait.released)
            co_await signalOnce(&wait, &SyncWait::done);
        if (!self)
            co_return;
    }
    reset();
}

void PracticeNotifier::reset()
{
    _stopTimers();
    _session.reset();
    _finishing = false;
    _set(PracticeState());
}

QStringList PracticeNotifier::takeNewImageUrls()
{
    return _images.takeNewImageUrls();
}

bool PracticeNotifier::hasNewImages() const
{
    return _images.hasNewImages();
}

// ---- timing and sync --------------------------------------------------------------------------

void PracticeNotifier::_startTicker()
{
    _ticker->stop();
    _tickCount = 0;
    _ticker->start(tickInterval);
}

void PracticeNotifier::_stopTimers()
{
    if (_ticker)
        _ticker->stop();
    if (_flushTimer)
        _flushTimer->stop();
}

void PracticeNotifier::_onTick()
{
    if (!_session || m_state.isComplete())
        return;
    if (_session->isTimed()) {
        const int seconds = _session->secondsRemaining();
        if (seconds != m_state.secondsRemaining())
            _set(m_state.copyWith({.secondsRemaining = seconds, .timerRunning = seconds > 0}));
        if (_session->expired() && !_finishing
            && (!_lastFinishAt || _clock->monotonic() - *_lastFinishAt >= finishRetryInterval)) {
            _finish(QStringLiteral("force-submit"));
        }
    }
    if (!_session)
        return;
    ++_tickCount;
    if (_tickCount % ticksPerSync == 0)
        _flush();
}

void PracticeNotifier::_scheduleFlush()
{
    _flushTimer->start(flushDelay);
}

QCoro::Task<> PracticeNotifier::_flush()
{
    if (!_session || _finishing)
        co_return;
    if (_flushing) {
        _flushAgain = true;
        co_return;
    }
    QPointer<PracticeNotifier> self(this);
    _flushing = true;
    try {
        do {
            _flushAgain = false;
            if (!_session || _finishing)
                break;
            const quint64 serial = _sessionSerial;
            const QString sessionId = _session->sessionId;
            const std::optional<QString> demoKey = m_state.demoKey();

            co_await _writeChain->drained();
            if (!self)
                co_return;
            if (!_isCurrent(serial))
                continue;
            const QList<OutboxRecord> records = co_await _outbox->forSession(sessionId);
            if (!self)
                co_return;
            if (!_isCurrent(serial))
                continue;
            const quint64 positionVersion = _positionVersion;
            if (records.isEmpty() && !_positionDirty)
                continue; // nothing to tell, unless a further request came in meanwhile

            const QJsonObject body = progressBody(sessionId, records, _session->position());
            const PracticeResponse reply = co_await _service->sync(body, demoKey);
            if (!self)
                co_return;
            if (!reply.success) {
                if ((reply.results || reply.error == QLatin1String("session_completed"))
                    && _isCurrent(serial)) {
                    // The server has closed the session: finish it here too.
                    _finish(QStringLiteral("force-submit"));
                }
                break;
            }
            co_await _outbox->removeIfSame(records);
            if (!self)
                co_return;
            // A move made while the request was in flight is still to be reported.
            if (_isCurrent(serial) && _positionVersion == positionVersion)
                _positionDirty = false;
            co_await _refreshPending();
            if (!self)
                co_return;
        } while (_flushAgain);
    } catch (...) {
        // Syncs fail quietly; the outbox keeps everything for the next trigger.
    }
    if (!self)
        co_return;
    _flushing = false;
    _flushAgain = false;
    Q_EMIT flushIdle();
}

QCoro::Task<> PracticeNotifier::_refreshPending()
{
    if (!_session)
        co_return;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = _sessionSerial;
    const int pending = co_await _outbox->countForSession(_session->sessionId);
    if (!self || !_isCurrent(serial))
        co_return;
    if (pending != m_state.pendingSync())
        _set(m_state.copyWith({.pendingSync = pending}));
}

void PracticeNotifier::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (!_session || m_state.isComplete())
        return;
    if (state == AppLifecycleState::Resumed)
        _publish();
    else
        _flushTimer->stop();
    _flush();
}

void PracticeNotifier::onApplicationStateChanged(Qt::ApplicationState state)
{
    didChangeAppLifecycleState(lifecycleFromApplicationState(state));
}

} // namespace tuvek

#include "PracticeNotifier.moc"
