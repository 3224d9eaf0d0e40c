/*
 * Drives a practice session through the controller as a simulated candidate, printing one flushed
 * line per event (ready, write, saved, acked, unsaved, logout, results, errors) for an outside
 * driver to read. `run` signs in, adopts a session by resuming or starting one, then loops answer
 * → wait for disk → move → pause until a finish is requested, and then force-submits.
 * `trackOutbox` compares outbox snapshots on every pending-sync change to report acknowledged
 * records. A forced logout only sets a flag, which the next `stayedSignedIn` turns into a new
 * sign-in. Sign-in, adoption and finishing each retry up to 200 times.
 */
#include "SoakRun.h"

#include "core/ApiClient.h"
#include "core/ApiException.h"
#include "core/Clock.h"
#include "core/SecureStorage.h"
#include "models/practice/PracticeResults.h"
#include "providers/practice/PracticeNotifier.h"
#include "services/accounts/AuthService.h"

#include "services/practice/PracticeOutbox.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <cstdio>

namespace tuvek {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Compared with the controller's error text exactly; only this message lets `adopt` start a new
// practice.
const QString kNoSession = u"There is no active practice to resume."_s;
constexpr int kAttempts = 200;

// Flattens results into JSON for the `results` line, with one object per subject plus the totals.
QJsonObject resultsJson(const PracticeResults &r)
{
    QJsonArray subjects;
    for (const SubjectResult &s : r.perSubject)
        subjects.append(QJsonObject{{u"subject"_s, s.subject}, {u"correct"_s, s.correct},
                                    {u"incorrect"_s, s.incorrect}, {u"unanswered"_s, s.unanswered},
                                    {u"total"_s, s.total}, {u"score"_s, s.score}});
    return {{u"total_score"_s, r.totalScore()}, {u"total_correct"_s, r.totalCorrect},
            {u"total_incorrect"_s, r.totalIncorrect}, {u"total_unanswered"_s, r.totalUnanswered},
            {u"per_subject"_s, subjects}};
}
} // namespace

// The random generator is seeded from the options, so a given seed repeats the same choices of
// letters and moves.
SoakRun::SoakRun(PracticeNotifier *notifier, Options options, QObject *parent)
    : QObject(parent), m_notifier(notifier), m_options(std::move(options)), m_rng(m_options.seed)
{
    // The returned task is dropped. It starts eagerly, and overlapping calls are folded by the
    // `m_tracking` guard.
    connect(m_notifier, &PracticeNotifier::pendingSyncChanged, this, [this] { trackOutbox(); });
    connect(ApiClient::instance(), &ApiClient::forcedLogout, this, [this](const QString &message) {
        say(u"logout "_s + message);
        m_signedOut = true;
    });
}

// Does nothing unless a forced logout was seen. The flag is cleared before signing in, so a logout
// during the sign-in sets it again.
QCoro::Task<> SoakRun::stayedSignedIn()
{
    if (!m_signedOut)
        co_return;
    m_signedOut = false;
    (void)co_await signIn();
}

// A `submitAfter` of zero or less disables the answer count. The finish file is checked on every
// round, so it can be created while the run is going.
bool SoakRun::finishRequested(int given) const
{
    return (m_options.submitAfter > 0 && given >= m_options.submitAfter)
        || (!m_options.finishFile.isEmpty() && QFileInfo::exists(m_options.finishFile));
}

// Compares the session's outbox with what it held before: a record that is gone, or now holds another
// letter, was acknowledged (or replaced by a newer answer). Records found at start (left by an earlier
// run) are followed the same way.
QCoro::Task<> SoakRun::trackOutbox()
{
    // While a read is in progress, a new change only sets `m_trackAgain`, so the loop reads once
    // more instead of running two overlapping reads.
    if (m_tracking) {
        m_trackAgain = true;
        co_return;
    }
    // The object may be destroyed during the await; `self` is checked after it.
    QPointer<SoakRun> self(this);
    m_tracking = true;
    do {
        m_trackAgain = false;
        const QString sessionId = m_notifier->sessionId();
        if (sessionId.isEmpty())
            break;
        QList<OutboxRecord> records;
        try {
            records = co_await PracticeOutbox::instance()->forSession(sessionId);
        } catch (const std::exception &e) {
            say(u"error reading the outbox: "_s + QString::fromUtf8(e.what()));
            break;
        }
        // On destruction the coroutine returns without touching members.
        if (!self)
            co_return;
        QHash<qint64, QString> now;
        for (const OutboxRecord &r : std::as_const(records))
            now.insert(r.questionId, r.answer);
        // A missing key yields an empty string, so both a removed record and a changed letter
        // count. For example, {501: "B"} before and {} or {501: "C"} now both print "acked 501 B".
        for (auto it = m_inOutbox.cbegin(); it != m_inOutbox.cend(); ++it)
            if (now.value(it.key()) != it.value())
                say(u"acked %1 %2"_s.arg(it.key()).arg(it.value()));
        m_inOutbox = now;
    } while (m_trackAgain);
    m_tracking = false;
}

void SoakRun::say(const QString &line)
{
    // One write per line, flushed at once: the driver may kill the process right after reading it.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QCoro::Task<> SoakRun::pause(std::chrono::milliseconds ms)
{
    co_await Clock::system()->sleep(ms);
}

// Exit codes: 3 sign-in failed, 4 adoption failed, 5 finish failed, 6 session completed without a
// finish, 0 results received.
QCoro::Task<int> SoakRun::run()
{
    if (!co_await signIn())
        co_return 3;
    if (!co_await adopt())
        co_return 4;
    say(u"ready "_s + m_notifier->sessionId());
    // The first pass records what is already in the outbox, so records left over from an earlier
    // run are followed too.
    trackOutbox();
    int given = 0;
    while (!m_notifier->isComplete()) {
        co_await stayedSignedIn();
        if (finishRequested(given))
            co_return co_await finish() ? 0 : 5;
        co_await answerOnce();
        ++given;
        co_await moveSomewhere();
        // Now and then the candidate thinks a little longer, so the 700 ms debounce fires a sync.
        co_await pause(m_options.pace + (m_rng.bounded(100) < 25 ? 900ms : 0ms));
    }
    say(u"error the session ended without a finish"_s);
    co_return 6;
}

// Waits 300 ms between attempts and reports each failure. It gives up after 200 attempts.
QCoro::Task<bool> SoakRun::signIn()
{
    AuthService auth(ApiClient::instance(), SecureStorage::instance());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        try {
            (void)co_await auth.login(m_options.phone, m_options.password);
            co_return true;
        } catch (const ApiException &e) {
            say(u"error sign-in: "_s + e.toString());
        } catch (const std::exception &e) {
            say(u"error sign-in: "_s + QString::fromUtf8(e.what()));
        }
        co_await pause(300ms);
    }
    co_return false;
}

QCoro::Task<bool> SoakRun::adopt()
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (co_await m_notifier->resumeSession())
            co_return true;
        // A new practice is started only when `m_options.start` is set and the controller reports
        // no session to resume; other errors are just retried.
        if (m_options.start && m_notifier->error() == kNoSession) {
            if (co_await m_notifier->startPractice(u"timed"_s, std::nullopt, u"government"_s,
                                                    u"Use of English"_s, 2019))
                co_return true;
        }
        say(u"error adopting: "_s + m_notifier->error());
        co_await pause(300ms);
    }
    co_return false;
}

QCoro::Task<> SoakRun::answerOnce()
{
    const LocalSession *session = m_notifier->session();
    const PackQuestion *q = session ? session->currentQuestion() : nullptr;
    if (!q || q->options.isEmpty())
        co_return;
    const qint64 id = q->id;
    // `bounded(n)` yields 0 to n−1, which picks a uniformly random option of the current question.
    const QString letter = q->options.at(int(m_rng.bounded(quint32(q->options.size())))).letter;
    say(u"write %1 %2"_s.arg(id).arg(letter));
    co_await m_notifier->answer(letter);
    // "saved" is printed only if everything is saved after the wait. An unsaved state or a timeout
    // prints nothing further here.
    co_await waitSaved();
    if (m_notifier->allSaved())
        say(u"saved %1 %2"_s.arg(id).arg(letter));
}

QCoro::Task<> SoakRun::waitSaved()
{
    // Up to 5000 polls 2 ms apart, roughly ten seconds at most.
    for (int i = 0; i < 5000 && !m_notifier->allSaved(); ++i) {
        if (m_notifier->saveState() == SaveState::Unsaved) {
            // The disk refuses it (held in memory, written again later): the candidate goes on.
            say(u"unsaved"_s);
            co_return;
        }
        co_await pause(2ms);
    }
}

QCoro::Task<> SoakRun::moveSomewhere()
{
    const LocalSession *session = m_notifier->session();
    if (!session)
        co_return;
    // Once every subject is completed the candidate never moves forward; it only jumps.
    const bool allDone = session->subjectsCompleted.size() >= session->subjectOrder.size();
    // Mostly forward, like a candidate; now and then back to an earlier question to change an answer.
    if (!allDone && m_rng.bounded(100) < 85) {
        (void)co_await m_notifier->next();
        co_return;
    }
    // A random subject, then a random 1-based question number within it.
    const QString subject = session->subjectOrder.at(int(m_rng.bounded(quint32(session->subjectOrder.size()))));
    // Named targets: GCC 12 destroys a temporary argument of a coroutine call inside co_await too early
    // (the subject text was freed twice).
    const JumpTarget toSubject{.question = std::nullopt, .subject = subject};
    co_await m_notifier->jump(toSubject);
    const int count = m_notifier->questionCount();
    if (count > 0) {
        const JumpTarget toQuestion{.question = 1 + int(m_rng.bounded(quint32(count))), .subject = std::nullopt};
        co_await m_notifier->jump(toQuestion);
    }
}

QCoro::Task<bool> SoakRun::finish()
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Signs in again if needed before each attempt. Success requires the session to be
        // complete and results to be present.
        co_await stayedSignedIn();
        co_await m_notifier->forceSubmit();
        if (m_notifier->isComplete() && m_notifier->state().results()) {
            say(u"results "_s
                + QString::fromUtf8(QJsonDocument(resultsJson(*m_notifier->state().results()))
                                        .toJson(QJsonDocument::Compact)));
            co_return true;
        }
        say(u"error finishing: "_s + m_notifier->error());
        co_await pause(1s);
    }
    co_return false;
}

} // namespace tuvek
