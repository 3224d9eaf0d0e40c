/*
 * Runs a fake practice API on loopback and builds a controller harness around it. Every request
 * that reaches the server's missing handler is recorded with its endpoint. Its reply then comes
 * from a per-endpoint override, or else from a default built from the server's public session
 * fields. Replies for held endpoints are parked with their responder until release(). The harness
 * creates preferences, outbox, API client and notifier in dependency order and points the client
 * at the server's base URL. On teardown it releases held replies and lets the event loop drain
 * before destroying the notifier and clearing the global Preferences instance.
 */
#include "tst_practice_controller_fixture.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tuvek::test {

namespace {
// Stripped from request paths to form the endpoint: "/app/v1/practice/sync" becomes "sync". A path
// outside this prefix keeps its whole path as endpoint, so it matches no default reply and gets
// the 404.
const QString kPrefix = QStringLiteral("/app/v1/practice/");

// A non-empty raw payload wins over the JSON body and is written with its own content type. The
// int status is cast straight to the responder's status enum.
void respond(QHttpServerResponder &responder, const CannedReply &canned)
{
    const auto status = QHttpServerResponder::StatusCode(canned.status);
    if (!canned.raw.isEmpty())
        responder.write(canned.raw, canned.contentType, status);
    else
        responder.write(QJsonDocument(canned.body), status);
}
} // namespace

// m_server is declared before m_port, so its port is ready here. It is kept so goOnline() can
// listen again on the same port after goOffline() closed the listener.
PracticeServer::PracticeServer()
    : m_port(m_server.port())
{
    m_server.http().setMissingHandler([this](const QHttpServerRequest &request,
                                             QHttpServerResponder &&responder) {
        // Each request is appended before its reply is chosen, so requests() also lists requests
        // whose reply is held or never sent.
        PracticeRequest r{RecordedRequest::from(request)};
        r.endpoint = r.path.startsWith(kPrefix) ? r.path.mid(kPrefix.size()) : r.path;
        r.query = request.query();
        m_requests.append(r);
        // The reply is computed on arrival, not on release. Changing handlers or session fields
        // after a held request arrived does not change what it later receives.
        const CannedReply canned = reply(r);
        if (m_holding.contains(r.endpoint)) {
            // The QPointer turns null once the socket object is destroyed; release() checks it and
            // then skips writing.
            QPointer<QTcpSocket> connection(responder.socket());
            // The responder is move-only and must outlive this handler call, so it moves onto the
            // heap inside the queue.
            m_held.push_back({std::make_unique<QHttpServerResponder>(std::move(responder)), connection, canned});
            return;
        }
        respond(responder, canned);
    });
}

// Drains the queue oldest first, so replies still held are written to live connections before the
// server goes away.
PracticeServer::~PracticeServer()
{
    while (!m_held.empty())
        release();
}

void PracticeServer::on(const QString &endpoint, Handler handler)
{
    // QHash::insert replaces an earlier handler for the same endpoint, so the last on() call wins.
    m_handlers.insert(endpoint, std::move(handler));
}

// Affects only requests that arrive later; replies already parked stay held until release().
void PracticeServer::hold(const QString &endpoint, bool holding)
{
    if (holding)
        m_holding.insert(endpoint);
    else
        m_holding.remove(endpoint);
}

// First in, first out. On an empty queue it does nothing. If the connection is gone, the responder
// is just destroyed with nothing written.
void PracticeServer::release()
{
    if (m_held.empty())
        return;
    Held held = std::move(m_held.front());
    m_held.erase(m_held.begin());
    if (held.connection)
        respond(*held.responder, held.canned);
}

// Held replies are flushed first so none is left parked. Then each listener stops accepting, and
// the sockets that are its children are aborted, so connections already open drop too.
void PracticeServer::goOffline()
{
    while (!m_held.empty())
        release();
    for (QTcpServer *listener : m_server.http().servers()) {
        listener->close();
        for (QTcpSocket *socket : listener->findChildren<QTcpSocket *>())
            socket->abort();
    }
}

void PracticeServer::goOnline()
{
    // Only closed listeners are reopened, on localhost and the saved port. QVERIFY records a test
    // failure and returns if listen() fails.
    for (QTcpServer *listener : m_server.http().servers()) {
        if (!listener->isListening())
            QVERIFY(listener->listen(QHostAddress::LocalHost, m_port));
    }
}

QList<PracticeRequest> PracticeServer::requests(const QString &endpoint) const
{
    QList<PracticeRequest> out;
    // Filters by exact endpoint match and keeps arrival order.
    for (const PracticeRequest &r : m_requests) {
        if (r.endpoint == endpoint)
            out.append(r);
    }
    return out;
}

QJsonObject PracticeServer::packFor(const QString &subject) const
{
    // One-based subject index; an unknown subject gives indexOf -1, so s is 0. With the defaults,
    // "Physics" sits at index 1, so s is 2 and its four questions get ids 201 to 204.
    const int s = int(subjects.indexOf(subject)) + 1;
    QJsonArray questions;
    for (int n = 1; n <= questionsPerSubject; ++n) {
        const int id = s * 100 + n;
        QJsonObject q{
            {QStringLiteral("id"), id},
            {QStringLiteral("question_text"), QStringLiteral("%1 question %2").arg(subject).arg(n)},
            {QStringLiteral("options"), QJsonObject{{QStringLiteral("A"), QStringLiteral("one")},
                                                    {QStringLiteral("B"), QStringLiteral("two")},
                                                    {QStringLiteral("C"), QStringLiteral("three")},
                                                    {QStringLiteral("D"), QStringLiteral("four")}}},
        };
        if (withSolutions) {
            q.insert(QStringLiteral("correct_answer"), QStringLiteral("A"));
            q.insert(QStringLiteral("explanation"), QStringLiteral("Because %1").arg(id));
        }
        questions.append(q);
    }
    return QJsonObject{{QStringLiteral("subject"), subject}, {QStringLiteral("questions"), questions}};
}

QJsonObject PracticeServer::clockObject() const
{
    // The start time is fixed, so server_now is start plus serverElapsedSeconds: setting it to 90
    // moves server_now 90 seconds later.
    const QDateTime started(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    return QJsonObject{
        {QStringLiteral("session_started_at"), started.toString(Qt::ISODate)},
        {QStringLiteral("server_now"), started.addSecs(serverElapsedSeconds).toString(Qt::ISODate)},
        {QStringLiteral("exam_duration_minutes"), examDurationMinutes},
    };
}

QJsonObject PracticeServer::questionObject() const
{
    QJsonObject q = clockObject();
    // value(0) yields an empty string when subjects is empty.
    q.insert(QStringLiteral("subject"), subjects.value(0));
    q.insert(QStringLiteral("subject_names"), QJsonArray::fromStringList(subjects));
    q.insert(QStringLiteral("mode"), mode);
    q.insert(QStringLiteral("question_number"), 1);
    return q;
}

// Each subject reports one correct answer and the rest unanswered, with a fixed score of 25.0.
// With the default two subjects of four questions, total_correct is 2 and total_questions is 8.
QJsonObject PracticeServer::resultsObject() const
{
    QJsonArray perSubject;
    for (const QString &subject : subjects) {
        perSubject.append(QJsonObject{{QStringLiteral("subject"), subject},
                                      {QStringLiteral("correct"), 1},
                                      {QStringLiteral("incorrect"), 0},
                                      {QStringLiteral("unanswered"), questionsPerSubject - 1},
                                      {QStringLiteral("total"), questionsPerSubject},
                                      {QStringLiteral("score"), 25.0}});
    }
    return QJsonObject{{QStringLiteral("per_subject"), perSubject},
                       {QStringLiteral("total_correct"), int(subjects.size())},
                       {QStringLiteral("total_questions"), int(subjects.size()) * questionsPerSubject},
                       {QStringLiteral("mode"), mode}};
}

QJsonObject PracticeServer::startReply(const QJsonObject &pack, const QJsonObject &local) const
{
    QJsonObject body{{QStringLiteral("success"), true},
                     {QStringLiteral("session_id"), sessionId},
                     {QStringLiteral("question"), questionObject()},
                     {QStringLiteral("pack"), pack}};
    // An empty local object is left out of the body entirely.
    if (!local.isEmpty())
        body.insert(QStringLiteral("local"), local);
    return body;
}

// QJson values are copies, so the edited question must be written back into the array and the
// array back into the pack. The caller's pack, taken by value, is unchanged.
QJsonObject PracticeServer::withFirstQuestion(QJsonObject pack, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray questions = pack.value(QLatin1String("questions")).toArray();
    QJsonObject first = questions.at(0).toObject();
    edit(first);
    questions.replace(0, first);
    pack.insert(QStringLiteral("questions"), questions);
    return pack;
}

CannedReply PracticeServer::reply(const PracticeRequest &request) const
{
    // An override registered with on() takes precedence over every default below, including the
    // 404.
    if (const auto it = m_handlers.constFind(request.endpoint); it != m_handlers.constEnd())
        return (*it)(request);
    const QString &p = request.endpoint;
    if (p == QLatin1String("start") || p == QLatin1String("demo")) {
        // "demo" gets the same body as "start", plus a session_key.
        QJsonObject body = startReply(packFor(subjects.value(0)));
        if (p == QLatin1String("demo"))
            body.insert(QStringLiteral("session_key"), QStringLiteral("G1"));
        return {200, body};
    }
    if (p == QLatin1String("pack")) {
        // A missing subject query item yields an empty string, which packFor treats as an unknown
        // subject.
        const QString subject = request.query.queryItemValue(QStringLiteral("subject"));
        return {200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("pack"), packFor(subject)}}};
    }
    if (p == QLatin1String("sync"))
        return {200, QJsonObject{{QStringLiteral("success"), true}}};
    if (p == QLatin1String("submit") || p == QLatin1String("done") || p == QLatin1String("force-submit"))
        return {200, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("results"), resultsObject()}}};
    if (p == QLatin1String("current"))
        return {200, QJsonObject{{QStringLiteral("success"), false}}};
    return {404, QJsonObject{{QStringLiteral("success"), false}}};
}

PracticeHarness::PracticeHarness()
{
    preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json")));
    Preferences::setInstance(preferences.get());
    // The writer reads failOutboxWrites at each write. Setting or clearing it changes only later
    // writes, and a failing write throws before the store is touched.
    outbox = std::make_unique<PracticeOutbox>(preferences.get(), [this](Preferences &store, const QString &text) {
        if (failOutboxWrites.load())
            throw PreferencesException(QStringLiteral("Could not save the preferences (write): No space left on device"));
        store.setString(PracticeOutbox::storageKey, text);
    });
    ApiClient::Config config;
    config.baseUrl = server.baseUrl();
    // The connect and receive limits bound how long a request to an offline or stalled server can
    // block a case.
    config.connectTimeout = std::chrono::milliseconds(2000);
    config.receiveTimeout = std::chrono::milliseconds(5000);
    config.storage = &storage;
    api = std::make_unique<ApiClient>(config);
    // The notifier takes ownership of the service and shares the outbox and fake clock owned by
    // this harness.
    notifier = std::make_unique<PracticeNotifier>(std::make_unique<PracticeService>(api.get()),
                                                  outbox.get(), &clock);
}

PracticeHarness::~PracticeHarness()
{
    // Let requests still on their way finish before their client goes.
    while (server.heldCount() > 0)
        server.release();
    // Gives released replies a moment to be delivered and handled before the notifier that awaits
    // them is destroyed.
    settle(20);
    notifier.reset();
    // Clears the global pointer so nothing later sees the preferences object this harness owns and
    // is about to destroy.
    Preferences::setInstance(nullptr);
}

bool PracticeHarness::start(const QString &mode)
{
    // An empty mode keeps whatever server.mode the case already set.
    if (!mode.isEmpty())
        server.mode = mode;
    // The spy is made before the start call so an early flushIdle emission is not missed.
    QSignalSpy idle(notifier.get(), &PracticeNotifier::flushIdle);
    const bool ok = await(notifier->startPractice(server.mode, std::nullopt, QStringLiteral("government"),
                                                  server.subjects.value(0), 2019));
    if (!ok)
        return false;
    // Background pack loading fetches every other subject once. The sync run the start makes reads the
    // outbox on its worker: on a busy machine that read can end after the test's first moves, and the run
    // then reports them on its own. Cases count syncs from a start that has gone quiet.
    // (A case whose service stalls or refuses still starts: that run is then not waited for long.)
    if (!QTest::qWaitFor([this] {
            // Waits until the session holds one pack per server subject, up to five seconds.
            return notifier->session() && notifier->session()->packs.size() == server.subjects.size();
        }, 5000))
        return false;
    (void)QTest::qWaitFor([&idle] { return !idle.isEmpty(); }, 2000);
    return true;
}

QList<OutboxRecord> PracticeHarness::outboxRecords(const QString &sessionId)
{
    // The default id matches the server's default sessionId.
    return await(outbox->forSession(sessionId));
}

void PracticeHarness::settle(int ms)
{
    // Runs the real event loop, unlike the fake clock, which moves only when a case advances it.
    QTest::qWait(ms);
}

} // namespace tuvek::test
