// The practice controller: starting a session, resuming one and adopting what the service answered.
#include "providers/practice/PracticeNotifier.h"

#include "providers/ErrorText.h"
#include "providers/practice/AnswerSync.h"
#include "providers/practice/PackLoader.h"
#include "providers/practice/SessionClock.h"
#include "providers/practice/SessionFacts.h"
#include "services/practice/PracticeOutbox.h"
#include "services/practice/PracticeService.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace tuvek {

namespace {

// The text form of the exception in flight.
QString currentErrorText()
{
    // Meaningful only inside a catch handler, where `std::current_exception` holds the exception
    // being handled; the generic text is the fallback.
    return errorTextOf(std::current_exception(), QStringLiteral("Something went wrong. Please try again."));
}

} // namespace

// ---- starting and adopting --------------------------------------------------------------------

QCoro::Task<bool> PracticeNotifier::startPractice(QString mode, std::optional<qint64> practiceSetId,
                                                  QString questionType, QString subject,
                                                  std::optional<int> year)
{
    // The QPointer detects whether the controller was destroyed while a call was awaited; after
    // each co_await the coroutine stops at once if it was.
    QPointer<PracticeNotifier> self(this);
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    try {
        PracticeResponse reply =
            co_await m_service->start(mode, practiceSetId, questionType, subject, year);
        if (!self)
            co_return false;
        // A start succeeds only with both the success flag and a first question. Otherwise the
        // reply's message and code become the published error, with the fallback text when there
        // is no message.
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
        // The key from memory, else from disk, is sent so the server can continue the same guest;
        // nullopt when neither exists.
        const std::optional<QString> stored = _storedGuestKey();
        PracticeResponse reply = co_await m_service->startDemo(mode, stored);
        if (!self)
            co_return false;
        if (reply.success && reply.question) {
            // The key the server hands out wins. Without one, the key that was sent is reused;
            // when there is neither, the key is empty and nothing is stored.
            const QString key = reply.sessionKey.value_or(stored.value_or(QString()));
            std::optional<QString> storageFailure;
            if (!key.isEmpty()) {
                try {
                    _storeGuestKey(key, mode);
                } catch (...) {
                    // The server has started the demo: keep its key for this run so that it can be
                    // played and resumed, and say that it will not outlive the app.
                    m_guestKeyInMemory = key;
                    storageFailure = currentErrorText();
                    qWarning().noquote() << "[Practice] Could not store the guest key:" << *storageFailure;
                }
            }
            // `_adopt` replaces the whole state through `PracticeState::adopted`, so the storage
            // warning can only be set afterwards; set earlier, it would be wiped.
            const bool adopted = co_await _adopt(std::move(reply), true, key);
            if (self && adopted && storageFailure)
                _set(m_state.copyWith({.error = QStringLiteral("This demo could not be saved on this device (%1). "
                                                               "It will be lost when the app closes.")
                                                    .arg(*storageFailure)}));
            co_return adopted;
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
    // Any running session is dropped before asking the server, so a failed resume leaves no
    // session behind.
    _forgetSession();
    _set(PracticeState().copyWith({.loading = true}));
    try {
        std::optional<QString> key;
        if (guest) {
            key = _storedGuestKey();
            // A guest resume without a stored key fails at once, without a network call.
            if (!key || key->isEmpty()) {
                _failWithError(QStringLiteral("No saved demo session to resume."));
                co_return false;
            }
        }
        const QJsonObject raw = co_await m_service->currentRaw(key);
        if (!self)
            co_return false;
        std::optional<PracticeResponse> reply = SessionFacts::resumable(raw);
        if (!reply) {
            _failWithError(QStringLiteral("There is no active practice to resume."));
            co_return false;
        }
        const bool adopted = co_await _adopt(std::move(*reply), guest, key);
        if (!self)
            co_return false;
        // If the time ran out while the candidate was away, the session is force-submitted at
        // once, and the result is still true.
        if (adopted && m_session && m_session->expired())
            co_await forceSubmit();
        co_return adopted;
    } catch (...) {
        if (self)
            _failWithError(currentErrorText());
    }
    co_return false;
}

QCoro::Task<bool> PracticeNotifier::_adopt(PracticeResponse reply, bool guest, std::optional<QString> demoKey)
{
    QPointer<PracticeNotifier> self(this);
    // Clearing the image queue first means pictures from the previous session are no longer
    // offered, even if adoption fails later.
    m_images.clear();
    const QString currentSubject = SessionFacts::currentSubject(reply);
    std::optional<QJsonObject> pack = reply.pack;
    // The pack for the current subject is fetched only when the reply lacks one; an exception here
    // reaches the caller's catch handler.
    if (!pack) {
        const PracticeResponse packReply = co_await m_service->pack(currentSubject, demoKey);
        if (!self)
            co_return false;
        pack = packReply.pack;
    }
    if (!pack) {
        _failWithError(QStringLiteral("Could not load the questions. Please try again."));
        co_return false;
    }

    // The new session is built on the side. A failure or early return before it is installed
    // leaves the running session untouched.
    auto session = std::make_unique<LocalSession>(m_clock, SessionFacts::of(reply));
    const QString sessionId = session->sessionId;
    QList<PackQuestion> first = decodePackQuestions(*pack);
    m_images.queuePack(first);
    session->packs.insert(packSubject(*pack, currentSubject), std::move(first));
    // The answers are layered from oldest to newest: server, then outbox, then the ones kept in
    // memory. Each insert for the same question id replaces the earlier layer's answer.
    for (const ServerAnswer &a : decodeServerAnswers(reply.local.value_or(QJsonObject()))) {
        session->answers.insert(a.questionId, LocalAnswer{a.letter});
        if (a.at)
            session->answerTimes.observe(a.questionId, *a.at);
    }

    // Unsent answers on this machine are newer than the server's copy: lay them over it.
    QList<OutboxRecord> unsent;
    // An unreadable outbox is only logged; the session resumes with the server's answers.
    try {
        unsent = co_await m_outbox->forSession(sessionId);
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not read the outbox:" << currentErrorText();
    }
    if (!self)
        co_return false;
    for (const OutboxRecord &r : std::as_const(unsent)) {
        session->answers.insert(r.questionId, LocalAnswer{r.answer});
        session->answerTimes.observe(r.questionId, r.clientAnsweredAt);
    }
    // Answers this run could not save when the session was let go are newer still.
    for (const OutboxRecord &r : m_sync->keptFor(sessionId)) {
        session->answers.insert(r.questionId, LocalAnswer{r.answer});
        session->answerTimes.observe(r.questionId, r.clientAnsweredAt);
    }

    // The candidate's own place, kept beside the outbox, is newer than the service's when the service
    // still holds a position this machine reported (nobody else has moved the session since): a crash
    // before the last moves reached the service does not send the candidate back.
    const PracticePosition serverPosition = session->position();
    std::optional<SavedPosition> saved;
    try {
        saved = co_await m_outbox->positionFor(sessionId);
    } catch (...) {
        qWarning().noquote() << "[Practice] Could not read the kept position:" << currentErrorText();
    }
    if (!self)
        co_return false;
    // Example: this machine reported positions P1 and P2, the service holds P2, and the saved
    // position is P3, so P3 is restored. If the service holds P9, which was never reported from
    // here, P9 stays.
    if (saved && saved->position != serverPosition && saved->reported.contains(serverPosition)
        && session->subjectOrder.contains(saved->position.subject)) {
        const PracticePosition &own = saved->position;
        if (!session->packs.contains(own.subject)) {
            std::optional<PracticeResponse> packReply;
            try {
                packReply = co_await m_service->pack(own.subject, demoKey);
            } catch (...) {
                // Without its pack the candidate resumes at the service's position.
            }
            if (!self)
                co_return false;
            if (packReply && packReply->success && packReply->pack) {
                QList<PackQuestion> questions = decodePackQuestions(*packReply->pack);
                m_images.queuePack(questions);
                session->packs.insert(own.subject, std::move(questions));
            }
        }
        // The saved position is moved to only when its subject has questions; with an empty or
        // failed pack the service's position stays.
        if (!session->packs.value(own.subject).isEmpty()) {
            session->subject = own.subject;
            session->index = own.questionIndex;
            session->subjectsCompleted.clear();
            for (const QString &s : own.subjectsCompleted) {
                // Unknown subjects and duplicates are left out of the completed list.
                if (session->subjectOrder.contains(s) && !session->subjectsCompleted.contains(s))
                    session->subjectsCompleted.append(s);
            }
        }
    }

    // The old session is dropped only now, after every await, so it kept running while the new one
    // was prepared.
    _forgetSession();
    m_session = std::move(session);
    // Raising the serial makes `_isCurrent` false for any operation still holding the old serial,
    // so that operation drops its result.
    ++m_sessionSerial;
    m_finishing = false;

    // The adopted state is set first; `_publish` then fills in the question and timing and clears
    // the answer feedback.
    _set(PracticeState::adopted(sessionId, demoKey, guest));
    _publish(true);
    m_clockTicker->start(m_session.get());
    // The sync receives both the candidate's restored position and the service's position.
    m_sync->begin(sessionId, demoKey, m_session->position(), serverPosition);
    m_sync->pruneStale(m_clock->now());
    m_packs->begin(demoKey);
    QStringList missing;
    // Every subject without a pack is queued for background loading, in subject order.
    for (const QString &subject : std::as_const(m_session->subjectOrder)) {
        if (!m_session->packs.contains(subject))
            missing.append(subject);
    }
    m_packs->prefetch(missing);
    // Flushes at once rather than waiting for the debounce or the tick count.
    m_sync->flush();
    co_return true;
}

void PracticeNotifier::_storePack(const QString &subject, QList<PackQuestion> questions)
{
    m_images.queuePack(questions);
    m_session->packs.insert(subject, std::move(questions));
}

QCoro::Task<bool> PracticeNotifier::_ensurePack(QString subject)
{
    if (!m_session)
        co_return false;
    // An empty pack counts as missing and is loaded again. The result is true only when the loaded
    // pack has questions.
    if (!m_session->packs.value(subject).isEmpty())
        co_return true;
    QPointer<PracticeNotifier> self(this);
    const quint64 serial = m_sessionSerial;
    _set(m_state.copyWith({.loading = true, .clearError = true}));
    PackLoader::Result loaded = co_await m_packs->load(subject);
    if (!self)
        co_return false;
    // A pack that arrives after the session was replaced or dropped is not stored.
    if (loaded.questions && _isCurrent(serial)) {
        const bool any = !loaded.questions->isEmpty();
        _storePack(subject, std::move(*loaded.questions));
        _set(m_state.copyWith({.loading = false, .packVersion = m_state.packVersion() + 1}));
        co_return any;
    }
    _failWithError(loaded.error);
    co_return false;
}

} // namespace tuvek
