/*
 * Provides the scripted loopback API, the scripted practice calls and the sign-in helper used by
 * the screen tests. ScriptedApi routes every request to one catch-all handler on its server, which
 * records it, looks up a reply by exact or prefix path, and then either sends it at once or parks
 * the responder with its reply in a queue when the path is held. release() and releaseNewest()
 * drain that queue from the front or the back, and the destructor drains all of it.
 * ScriptedPractice installs practice calls that share one State, and their outcomes poll that
 * State until holding is cleared.
 */
#include "HomeFixture.h"

#include "core/Preferences.h"
#include "core/SecureStorage.h"
#include "features/home/PracticeCalls.h"
#include "models/accounts/User.h"
#include "providers/accounts/AuthNotifier.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTimer>

#include <QCoroTimer>

namespace tuvek::test {

ApiReply ApiReply::json(const QJsonObject &object, int status)
{
    // The content type stays at the struct's default of application/json.
    return ApiReply{status, QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

ApiReply ApiReply::bytes(const QByteArray &body, const QByteArray &contentType)
{
    return ApiReply{200, body, contentType};
}

namespace {
void respond(QHttpServerResponder &responder, const ApiReply &reply)
{
    responder.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
}
} // namespace

ScriptedApi::ScriptedApi()
{
    // ScriptedApi registers no route of its own, so the requests it scripts arrive here.
    m_server.http().setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        // The request is recorded before any matching, so requests that answer 404 or are held
        // still appear in `requests`.
        SeenRequest seen{RecordedRequest::from(request), request.url().path(QUrl::FullyEncoded)};
        requests.append(seen);
        const QString path = seen.request.path;
        Handler handler;
        QString matched;
        for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it) {
            // A key ending in "/" also matches every path beneath it: "/app/v1/news/" matches
            // "/app/v1/news/3". Any other key needs the exact decoded path.
            const bool prefix = it.key().endsWith(QLatin1Char('/'));
            if (path == it.key() || (prefix && path.startsWith(it.key()))) {
                handler = it.value();
                matched = it.key();
                break;
            }
        }
        // The reply is computed when the request arrives, even if it is held, so the handler sees
        // the test's state at that moment and not at release.
        const ApiReply reply = handler ? handler(seen)
                                       : ApiReply::json({{"success", false}, {"detail", "Not found."}}, 404);
        // When a handler matched, the hold is looked up by the handler's key, so holding a prefix
        // key holds every path under it. Otherwise it is looked up by the raw path.
        if (m_holding.contains(matched.isEmpty() ? path : matched)) {
            // The responder is moved to the heap so it outlives this callback, and it waits in
            // arrival order beside its reply.
            m_held.emplace_back(std::make_unique<QHttpServerResponder>(std::move(responder)), reply);
            return;
        }
        respond(responder, reply);
    });
}

ScriptedApi::~ScriptedApi()
{
    // Every held reply is sent, oldest first, before the server is torn down.
    while (!m_held.empty())
        release();
}

void ScriptedApi::on(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

void ScriptedApi::hold(const QString &path, bool holding)
{
    if (holding)
        m_holding.append(path);
    else
        m_holding.removeAll(path);
}

void ScriptedApi::release()
{
    if (m_held.empty())
        return;
    // Taking from the front gives first-in, first-out release. The pair is moved out and erased
    // before responding.
    auto [responder, reply] = std::move(m_held.front());
    m_held.erase(m_held.begin());
    respond(*responder, reply);
}

void ScriptedApi::releaseNewest()
{
    if (m_held.empty())
        return;
    // Taking from the back sends the newest held reply ahead of those held before it.
    auto [responder, reply] = std::move(m_held.back());
    m_held.pop_back();
    respond(*responder, reply);
}

QList<SeenRequest> ScriptedApi::requestsTo(const QString &path) const
{
    QList<SeenRequest> out;
    for (const SeenRequest &seen : requests)
        if (seen.request.path == path)
            out.append(seen);
    return out;
}

MemorySecureStorage *installApi(const QUrl &base, const QTemporaryDir &folder)
{
    // The earlier store and preferences are kept alive: the app-wide holders (sign-in, inbox) may still
    // point at them.
    auto *storage = new MemorySecureStorage();
    SecureStorage::setInstance(storage);
    Preferences::setInstance(new Preferences(folder.filePath(QStringLiteral("preferences.json"))));
    pointApiAt(base);
    return storage;
}

namespace {
// When holding is already false the loop is skipped and the result returns without suspending.
// Otherwise each 5 ms single-shot timer yields to the event loop until release() clears the flag.
QCoro::Task<bool> outcome(std::shared_ptr<ScriptedPractice::State> state, bool ScriptedPractice::State::*result)
{
    while (state->holding) {
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(5);
        co_await tick;
    }
    co_return (*state).*result;
}
} // namespace

ScriptedPractice::ScriptedPractice() : m_state(std::make_shared<State>())
{
    // Each lambda copies the shared pointer, so State stays alive for as long as any installed
    // call still holds it.
    std::shared_ptr<State> state = m_state;
    PracticeCalls calls;
    calls.resumeSession = [state](bool guest) {
        state->calls << (guest ? QStringLiteral("resume guest") : QStringLiteral("resume"));
        return outcome(state, &State::resumeResult);
    };
    calls.startDemo = [state](QString mode) {
        state->calls << QStringLiteral("demo ") + mode;
        return outcome(state, &State::demoResult);
    };
    calls.reset = [state] { state->calls << QStringLiteral("reset"); };
    calls.error = [state] { return state->error; };
    calls.errorCode = [state] { return state->errorCode; };
    PracticeCalls::install(calls);
}

ScriptedPractice::~ScriptedPractice()
{
    PracticeCalls::install(std::nullopt);
}

void signIn(const QString &fullName, bool marketer, const QStringList &subjects)
{
    AuthNotifier *auth = AuthNotifier::instance();
    // The holder restores on its first turn of the event loop; let that finish before publishing.
    waitUntil([auth] { return !auth->state().loading(); });
    User user;
    // A fixed user: id 7, exam year 2026, status "active", with the name, marketer flag and
    // subjects chosen by the caller.
    user.id = 7;
    user.fullName = fullName;
    user.examYear = 2026;
    user.status = QStringLiteral("active");
    user.isMarketer = marketer;
    user.subjectCombination = subjects;
    // The returned task is not awaited, and the caller goes on without waiting for setUser to
    // finish.
    auto task = auth->setUser(user);
    Q_UNUSED(task);
}

} // namespace tuvek::test
