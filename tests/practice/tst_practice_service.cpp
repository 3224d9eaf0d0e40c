// The practice and catalog services against a loopback server: paths, bodies, guest key placement,
// refusals and decoding failures; the catalog provider's single fetch.
#include "core/ApiClient.h"
#include "core/ApiException.h"
#include "core/MemorySecureStorage.h"
#include "models/Decode.h"
#include "providers/practice/CatalogProvider.h"
#include "services/practice/CatalogService.h"
#include "services/practice/PracticeService.h"
#include "models/practice/PracticeWire.h"
#include "support/Await.h"
#include "support/RecordedRequest.h"
#include "support/TestServer.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace tuvek;

using Seen = test::RecordedRequest;

// Runs the practice and catalog services against one loopback server kept for the whole run. Every
// route answers with m_reply and m_status and records the request in m_seen. So each test sets the
// reply first, makes its calls, then checks what was sent.
class TestPracticeService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void guestKeyPlacement_data();
    void guestKeyPlacement();
    void packQueryOrder();
    void startBody_data();
    void startBody();
    void progressBodySentAsGiven();
    void repliesAndFailures();
    void catalogService();
    void catalogProviderFetchesOnce();
    void catalogProviderError();

private:
    // Makes exactly one PracticeService call, chosen by the operation name; the POST operations
    // all send the same body {"session_id":"S"}. A name not listed sends nothing, which
    // guestKeyPlacement would catch as zero recorded requests.
    QCoro::Task<> callOperation(const QString &op, PracticeService::DemoKey key);

    test::TestServer m_server;
    MemorySecureStorage m_storage;
    // Requests in arrival order; cleared by init, so indices count from the start of the current
    // test or data row.
    QList<Seen> m_seen;
    // Body that every route returns; a test replaces it before the call it should answer.
    QJsonObject m_reply{{"success", true}};
    // HTTP status sent with m_reply; a 409 here makes the service throw ApiException, as
    // repliesAndFailures checks.
    int m_status = 200;
};

void TestPracticeService::initTestCase()
{
    // Storage and the test client configuration are installed once, before any service is
    // constructed, so every service made later talks to this server.
    SecureStorage::setInstance(&m_storage);
    ApiClient::Config config;
    config.baseUrl = m_server.baseUrl();
    config.storage = &m_storage;
    ApiClient::configureForTesting(config);

    // The handler reads m_reply and m_status through this at request time, so a test can change
    // the answer between calls without registering routes again.
    auto handler = [this](const QHttpServerRequest &request) {
        m_seen.append(Seen::from(request));
        return QHttpServerResponse(m_reply, QHttpServerResponse::StatusCode(m_status));
    };
    // The <arg> placeholder takes any single operation name, so every practice path lands in the
    // same handler. The argument is dropped because the full path is read back from the recorded
    // request.
    m_server.http().route(u"/app/v1/practice/<arg>"_qs,
                          [handler](const QString &, const QHttpServerRequest &request) { return handler(request); });
    m_server.http().route(u"/app/v1/catalog/meta"_qs,
                          [handler](const QHttpServerRequest &request) { return handler(request); });
}

void TestPracticeService::init()
{
    // Data rows run on the same object, so the record, reply and status go back to a plain success
    // before each row.
    m_seen.clear();
    m_reply = QJsonObject{{"success", true}};
    m_status = 200;
}

QCoro::Task<> TestPracticeService::callOperation(const QString &op, PracticeService::DemoKey key)
{
    PracticeService service;
    const QJsonObject body{{"session_id", "S"}};
    if (op == u"demo")
        co_await service.startDemo(u"timed"_qs, key);
    else if (op == u"sync")
        co_await service.sync(body, key);
    else if (op == u"submit")
        co_await service.submit(body, key);
    else if (op == u"done")
        co_await service.done(body, key);
    else if (op == u"force-submit")
        co_await service.forceSubmit(body, key);
    else if (op == u"current")
        co_await service.currentRaw(key);
    else if (op == u"pack")
        co_await service.pack(u"Physics"_qs, key);
    else if (op == u"review")
        co_await service.review(key);
}

// Eight operations times three key cases gives 24 rows; the first five operations are POST and the
// last three GET. The guest key holds a space, a slash and a non-ASCII letter, so the header and
// the query must both carry it intact.
void TestPracticeService::guestKeyPlacement_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("post");
    QTest::addColumn<std::optional<QString>>("key");
    const QList<QPair<QString, bool>> ops{{"demo", true},   {"sync", true},     {"submit", true},
                                          {"done", true},   {"force-submit", true}, {"current", false},
                                          {"pack", false},  {"review", false}};
    for (const auto &[op, post] : ops) {
        QTest::addRow("%s without key", qPrintable(op)) << op << post << std::optional<QString>();
        QTest::addRow("%s empty key", qPrintable(op)) << op << post << std::optional<QString>(QString());
        QTest::addRow("%s guest key", qPrintable(op)) << op << post << std::optional<QString>(u"K 1/é"_qs);
    }
}

// A key is sent only when present and non-empty: as the X-Demo-Session header for POST, as the
// demo_session query item for GET, never both. For "current guest key" the request is a GET to
// /app/v1/practice/current. It has no header, and its query item decodes back to the key.
void TestPracticeService::guestKeyPlacement()
{
    QFETCH(QString, op);
    QFETCH(bool, post);
    QFETCH(std::optional<QString>, key);
    test::await(callOperation(op, key));
    QCOMPARE(m_seen.size(), 1);
    const Seen &s = m_seen.first();
    QCOMPARE(s.method, post ? QByteArray("POST") : QByteArray("GET"));
    QCOMPARE(s.path, u"/app/v1/practice/"_qs + op);
    const bool sent = key && !key->isEmpty();
    const QUrlQuery query(s.encodedQuery);
    QCOMPARE(s.hasHeader("X-Demo-Session"), post && sent);
    QCOMPARE(query.hasQueryItem(u"demo_session"_qs), !post && sent);
    if (sent && post)
        QCOMPARE(QString::fromUtf8(s.header("X-Demo-Session")), *key);
    if (sent && !post)
        QCOMPARE(query.queryItemValue(u"demo_session"_qs, QUrl::FullyDecoded), *key);
    // pack always carries its subject query item, so only the other GET operations must have an
    // empty query when no key is sent.
    if (!sent && !post && op != u"pack")
        QVERIFY(s.encodedQuery.isEmpty());
}

// Spaces in the subject become %20, and when a key is given demo_session follows subject in the
// encoded query.
void TestPracticeService::packQueryOrder()
{
    PracticeService service;
    test::await(service.pack(u"Use of English"_qs, std::nullopt));
    test::await(service.pack(u"Physics"_qs, u"K"_qs));
    QCOMPARE(m_seen.size(), 2);
    QCOMPARE(m_seen[0].encodedQuery, u"subject=Use%20of%20English"_qs);
    QCOMPARE(m_seen[1].encodedQuery, u"subject=Physics&demo_session=K"_qs);
}

void TestPracticeService::startBody_data()
{
    // At most one of year and practice set ID is set per row; each appears in the body only when
    // given, and "neither" leaves both keys out.
    QTest::addColumn<std::optional<int>>("year");
    QTest::addColumn<std::optional<qint64>>("setId");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("neither") << std::optional<int>() << std::optional<qint64>()
                             << QByteArray(R"({"mode":"timed","question_type":"government","subject":"Physics"})");
    QTest::newRow("year") << std::optional<int>(2019) << std::optional<qint64>()
                          << QByteArray(R"({"mode":"timed","question_type":"government","subject":"Physics","year":2019})");
    QTest::newRow("set") << std::optional<int>() << std::optional<qint64>(12)
                         << QByteArray(R"({"mode":"timed","practice_set_id":12,"question_type":"government","subject":"Physics"})");
}

void TestPracticeService::startBody()
{
    QFETCH(std::optional<int>, year);
    QFETCH(std::optional<qint64>, setId);
    QFETCH(QByteArray, expected);
    PracticeService service;
    // Argument order is mode, set ID, question type, subject, year; start takes no guest key.
    test::await(service.start(u"timed"_qs, setId, u"government"_qs, u"Physics"_qs, year));
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].method, QByteArray("POST"));
    QCOMPARE(m_seen[0].path, u"/app/v1/practice/start"_qs);
    // Bodies are compared as parsed objects, so key order in the expected literals does not
    // matter.
    QCOMPARE(QJsonDocument::fromJson(m_seen[0].body).object(), QJsonDocument::fromJson(expected).object());
    QVERIFY(!m_seen[0].hasHeader("X-Demo-Session"));
}

void TestPracticeService::progressBodySentAsGiven()
{
    // progressBody builds the sync body from the outbox records and the position argument; sync
    // must send that object unchanged.
    const QList<OutboxRecord> records{{"S", 5, "B", "2026-12-15T05:00:00.000000"}};
    const QJsonObject body = progressBody(u"S"_qs, records, {u"Physics"_qs, 2, {u"English"_qs}});
    PracticeService service;
    test::await(service.sync(body, std::nullopt));
    QCOMPARE(QJsonDocument::fromJson(m_seen[0].body).object(), body);
}

void TestPracticeService::repliesAndFailures()
{
    PracticeService service;
    // A 2xx refusal is a response, not an error.
    m_reply = QJsonObject{{"success", false}, {"message", "You already have a session."}, {"error", "active_session"}};
    // The refusal still decodes into a PracticeResponse carrying the server's error code and
    // message.
    const PracticeResponse refused = test::await(service.start(u"timed"_qs, {}, u"practice"_qs, u"Physics"_qs, {}));
    QVERIFY(!refused.success);
    QCOMPARE(refused.error, u"active_session"_qs);
    QCOMPARE(refused.message, u"You already have a session."_qs);

    // The current-session query hands back the raw object (no validation).
    m_reply = QJsonObject{{"success", true}, {"is_correct", "not checked"}, {"session", QJsonObject{{"session_id", "S"}}}};
    QCOMPARE(test::await(service.currentRaw()), m_reply);

    // A reply of the wrong shape fails as a decoding error.
    bool decodeFailed = false;
    try {
        // m_reply still holds the previous object, whose is_correct is a string, so decoding the
        // sync reply fails and the error names that field.
        test::await(service.sync(QJsonObject{}, std::nullopt));
    } catch (const DecodeError &e) {
        decodeFailed = e.message().contains(u"is_correct"_qs);
    }
    QVERIFY(decodeFailed);

    // A non-2xx status is an ApiException carrying the server's message.
    m_status = 409;
    // The message comes from detail.message of the error body, here "Busy".
    m_reply = QJsonObject{{"success", false}, {"detail", QJsonObject{{"error", "conflict"}, {"message", "Busy"}}}};
    bool apiFailed = false;
    try {
        test::await(service.pack(u"Physics"_qs, std::nullopt));
    } catch (const ApiException &e) {
        apiFailed = e.message() == u"Busy"_qs;
    }
    QVERIFY(apiFailed);
}

// A reply with only subjects and modes decodes, and the fetch is a plain GET with no query.
void TestPracticeService::catalogService()
{
    m_reply = QJsonObject{{"success", true}, {"subjects", QJsonArray{"Physics"}},
                          {"modes", QJsonArray{QJsonObject{{"key", "timed"}, {"label", "Timed"}}}}};
    CatalogService service;
    const CatalogMeta meta = test::await(service.fetchMeta());
    QCOMPARE(meta.subjects, QStringList{u"Physics"_qs});
    QCOMPARE(meta.modes.size(), 1);
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(m_seen[0].method, QByteArray("GET"));
    QCOMPARE(m_seen[0].path, u"/app/v1/catalog/meta"_qs);
    QVERIFY(m_seen[0].encodedQuery.isEmpty());

    // A fractional year in years_by_subject is rejected, so the same call then throws DecodeError.
    m_reply.insert(u"years_by_subject"_qs, QJsonObject{{"Physics", QJsonArray{2019.5}}});
    QVERIFY_THROWS_EXCEPTION(DecodeError, test::await(service.fetchMeta()));
}

void TestPracticeService::catalogProviderFetchesOnce()
{
    m_reply = QJsonObject{{"success", true}, {"subjects", QJsonArray{"Physics", "Chemistry"}},
                          {"years_by_subject", QJsonObject{{"Physics", QJsonArray{2020, 2019}}}},
                          {"practice_sets", QJsonArray{QJsonObject{{"id", 4}, {"name", "Set 4"}}}},
                          {"modes", QJsonArray{QJsonObject{{"key", "timed"}, {"label", "Timed"}}}}};
    // The provider reports loading before load is ever called.
    CatalogProvider provider; // over a fresh CatalogService, as in the app
    QVERIFY(provider.loading());
    QSignalSpy changed(&provider, &CatalogProvider::changed);
    // Two loads before the reply and one after it make a single request; changed fires once for
    // loading and once for data.
    provider.load();
    provider.load();
    QCOMPARE(provider.state(), CatalogProvider::State::Loading);
    QTRY_COMPARE(provider.state(), CatalogProvider::State::Data);
    provider.load();
    // The pause gives the third load time to reach the server if it sent anything.
    QTest::qWait(50);
    QCOMPARE(m_seen.size(), 1);
    QCOMPARE(changed.size(), 2); // loading, data
    QCOMPARE(provider.subjects(), (QStringList{u"Physics"_qs, u"Chemistry"_qs}));
    QCOMPARE(provider.yearsFor(u"Physics"_qs), (QVariantList{2020, 2019}));
    // A subject missing from years_by_subject gives an empty list.
    QVERIFY(provider.yearsFor(u"Chemistry"_qs).isEmpty());
    QCOMPARE(provider.modes(), (QVariantList{QVariantMap{{"key", "timed"}, {"label", "Timed"}}}));
    // Set IDs come out as qint64 inside the variant map.
    QCOMPARE(provider.practiceSets(), (QVariantList{QVariantMap{{"id", qint64(4)}, {"name", "Set 4"}}}));
}

void TestPracticeService::catalogProviderError()
{
    m_status = 500;
    m_reply = QJsonObject{{"success", false}, {"detail", "Server down"}};
    CatalogProvider provider;
    provider.load();
    QTRY_COMPARE(provider.state(), CatalogProvider::State::Error);
    // The error text starts with the exception's type name.
    QVERIFY(provider.errorText().startsWith(u"ApiException("_qs));
    QVERIFY(!provider.data());
    // The next load (a "Try again", the setup page opened again) fetches it anew; once it has arrived
    // it is kept.
    m_status = 200;
    // A reply without subjects or sets still reaches the data state, and the earlier error text is
    // cleared.
    m_reply = QJsonObject{{"success", true}, {"modes", QJsonArray{}}};
    provider.load();
    QTRY_COMPARE(provider.state(), CatalogProvider::State::Data);
    QCOMPARE(m_seen.size(), 2);
    QVERIFY(provider.errorText().isEmpty());
    provider.load();
    QTest::qWait(50);
    QCOMPARE(m_seen.size(), 2);

    // A decoding failure is an error state too.
    m_reply = QJsonObject{{"success", true}, {"modes", QJsonArray{QJsonObject{{"key", 1}, {"label", "x"}}}}};
    // A fresh provider is needed, because the first one keeps the data it already has.
    CatalogProvider other;
    other.load();
    QTRY_COMPARE(other.state(), CatalogProvider::State::Error);
    QVERIFY(other.errorText().startsWith(u"DecodeError("_qs));
}

QTEST_GUILESS_MAIN(TestPracticeService)
#include "tst_practice_service.moc"
