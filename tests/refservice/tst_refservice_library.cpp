// The reference service's documents, messages and marketer requests, spoken to over HTTP.
#include "RefServiceChecks.h"
#include "ServiceProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace tuvek::test;

// All slots share one service started in initTestCase, so files, links, marketers and messages
// created by one slot remain for later slots.
class TestRefServiceLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void documentNamesLeavingTheFolderAreRefused_data();
    void documentNamesLeavingTheFolderAreRefused();
    void messagesAndMarketers();
    void staticPictures_data();
    void staticPictures();
    void everyPictureOfTheBankIsServed();

private:
    ServiceProcess m_service;
};

void TestRefServiceLibrary::initTestCase()
{
    QVERIFY(m_service.start());
}

void TestRefServiceLibrary::documentNamesLeavingTheFolderAreRefused_data()
{
    QTest::addColumn<QByteArray>("target");
    // Each target tries a different way out of the documents folder: plain, percent-encoded or
    // double-encoded dots and slashes, a backslash, an absolute path, a drive letter, or a symlink
    // made by the test.
    QTest::newRow("dot-dot slash") << QByteArray("/app/v1/documents/../state.json");
    QTest::newRow("dot-dot to outside") << QByteArray("/app/v1/documents/../outside.txt");
    QTest::newRow("encoded slash") << QByteArray("/app/v1/documents/..%2Foutside.txt");
    QTest::newRow("encoded dots") << QByteArray("/app/v1/documents/%2E%2E%2Foutside.txt");
    QTest::newRow("backslash") << QByteArray("/app/v1/documents/..%5Coutside.txt");
    QTest::newRow("absolute") << QByteArray("/app/v1/documents//etc/hostname");
    QTest::newRow("encoded absolute") << QByteArray("/app/v1/documents/%2Fetc%2Fhostname");
    // %252E decodes once to %2E. Only a second decoding would turn it into a dot.
    QTest::newRow("double encoded") << QByteArray("/app/v1/documents/%252E%252E%252Foutside.txt");
    QTest::newRow("dot-dot alone") << QByteArray("/app/v1/documents/..");
    // link.txt is created by the test as a symlink inside the documents folder that points to
    // outside.txt.
    QTest::newRow("symlink out") << QByteArray("/app/v1/documents/link.txt");
    QTest::newRow("drive") << QByteArray("/app/v1/documents/C%3A%5Coutside.txt");
}

void TestRefServiceLibrary::documentNamesLeavingTheFolderAreRefused()
{
    QFETCH(QByteArray, target);
    // The marker is written into a file outside the documents folder; if any reply contains it,
    // that file was read.
    const QByteArray marker = "OUTSIDE-MARKER-7f3a";
    QFile outside(m_service.dataDir() + "/outside.txt");
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write(marker);
    outside.close();
    // The link is made on every row. When it already exists the call fails and the existing link
    // stays in place.
    QFile::link(m_service.dataDir() + "/outside.txt", m_service.dataDir() + "/documents/link.txt");

    const QString token = m_service.post("/app/v1/auth/login", {{"phone", "08030000001"}, {"password", "practice123"}})
                              .json.value("access_token").toString();
    const HttpResult r = m_service.rawGet(target, token.toUtf8());
    // Either 400 or 404 passes, since a name may be refused as invalid or simply not found; the
    // status is printed on failure.
    QVERIFY2(r.status == 400 || r.status == 404, qPrintable(QString::number(r.status)));
    QVERIFY(!r.raw.contains(marker));
    // The body must not contain a "tokens" key either, so no JSON holding tokens leaks through any
    // row.
    QVERIFY(!r.raw.contains("\"tokens\""));
    QVERIFY(r.detail().value("error").isString());

    // A real document, its name percent-encoded as one path component, is served as raw bytes; the
    // symlink is not listed.
    const HttpResult list = m_service.get("/app/v1/documents", {}, ServiceProcess::bearer(token));
    QStringList names;
    for (const auto &v : list.json.value("documents").toArray()) {
        // Both size fields may be null in this check.
        CHECK_TYPES(v.toObject(), {{"filename", "str"}, {"file_size", "int|null"}, {"file_size_formatted", "str|null"},
                                   {"is_syllabus", "bool"}});
        names << v.toObject().value("filename").toString();
    }
    // The symlink made above must not be listed, even though it sits in the documents folder.
    QVERIFY(!names.contains("link.txt"));
    const QString name = "UTME Syllabus - Use of English.txt";
    QVERIFY(names.contains(name));
    // toPercentEncoding turns the name into one path component, with spaces as %20. The bytes
    // served must equal the file on disk.
    const HttpResult doc = m_service.rawGet("/app/v1/documents/" + QUrl::toPercentEncoding(name), token.toUtf8());
    QCOMPARE(doc.status, 200);
    QCOMPARE(doc.raw, readFile(m_service.dataDir() + "/documents/" + name));
}

void TestRefServiceLibrary::messagesAndMarketers()
{
    // A newly made candidate sees the seeded messages too, so the first page of 30 is full.
    const QString token = m_service.newCandidate("08040000005");
    const auto auth = ServiceProcess::bearer(token);
    HttpResult r = m_service.get("/app/v1/notifications/inbox", QUrlQuery{{"limit", "30"}}, auth);
    CHECK_TYPES(r.json, {{"success", "bool"}, {"items", "arr"}, {"next_before_id", "int|null"}});
    QJsonArray items = r.json.value("items").toArray();
    QCOMPARE(items.size(), 30);
    CHECK_TYPES(items.first().toObject(), {{"id", "int"}, {"title", "str|null"}, {"message", "str|null"}, {"sent_at", "str|null"}});
    // Items come newest first, so ids fall from the first item to the last.
    QVERIFY(items.first().toObject().value("id").toInt() > items.last().toObject().value("id").toInt());
    const int cursor = r.json.value("next_before_id").toInt();
    // next_before_id is the last, oldest id on the page; the next request passes it as before_id
    // to get only older items.
    QCOMPARE(cursor, items.last().toObject().value("id").toInt());
    r = m_service.get("/app/v1/notifications/inbox", QUrlQuery{{"limit", "30"}, {"before_id", QString::number(cursor)}}, auth);
    items = r.json.value("items").toArray();
    QVERIFY(!items.isEmpty());
    QVERIFY(items.first().toObject().value("id").toInt() < cursor);
    // A null cursor on the second page marks it as the last.
    QVERIFY(r.json.value("next_before_id").isNull());
    // A limit that is not a number is refused with 400.
    QCOMPARE(m_service.get("/app/v1/notifications/inbox", QUrlQuery{{"limit", "abc"}}, auth).status, 400);

    // Marketers: log-in, status with statement, registration with a referrer, their own inbox.
    r = m_service.post("/app/v1/marketer/login", {{"phone", "08090000001"}, {"password", "marketer123"}});
    CHECK_TYPES(r.json, {{"access_token", "str|null"}, {"refresh_token", "str|null"}, {"marketer", "obj"}});
    CHECK_TYPES(r.json.value("marketer").toObject(),
                {{"id", "int"}, {"name", "str"}, {"phone_number", "str|null"}, {"telegram_id", "str|null"},
                 {"status_label", "str"}, {"referral_code", "str"}, {"referral_link", "str"}});
    const auto mAuth = ServiceProcess::bearer(r.json.value("access_token").toString());
    r = m_service.get("/app/v1/marketer/status", {}, mAuth);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    const QJsonObject statement = r.json.value("statement").toObject();
    CHECK_TYPES(statement, {{"total_earned", "num"}, {"total_paid", "num"}, {"balance", "num"}, {"direct_earned", "num"},
                            {"indirect_earned", "num"}, {"sales_count", "int"}, {"recent", "arr"}});
    CHECK_TYPES(statement.value("recent").toArray().first().toObject(),
                {{"product", "str"}, {"date", "str"}, {"nature", "str"}, {"amount", "num"}});
    // The count of recent rows before the registration lets the new referral show up as exactly
    // one more row.
    const int before = statement.value("recent").toArray().size();

    r = m_service.post("/app/v1/marketer/register", {{"name", "Chidi Eze"}, {"phone", "08090000002"},
                                                     {"password", "marketer456"}, {"referrer_phone", "08090000001"}});
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    QVERIFY(r.json.value("marketer").isObject());
    r = m_service.get("/app/v1/marketer/status", {}, mAuth);
    QCOMPARE(r.json.value("statement").toObject().value("recent").toArray().size(), before + 1);

    r = m_service.post("/app/v1/marketer/login", {{"phone", "08090000001"}, {"password", "nope-nope"}}, auth);
    QVERIFY(r.status >= 400 && r.status != 401); // never 401: that would end the candidate's sign-in
    // Both an unknown token and a candidate's token get 404 from marketer status, not 401.
    QCOMPARE(m_service.get("/app/v1/marketer/status", {}, ServiceProcess::bearer("unknown")).status, 404);
    QCOMPARE(m_service.get("/app/v1/marketer/status", {}, auth).status, 404);

    r = m_service.get("/app/v1/notifications/marketer-inbox", QUrlQuery{{"limit", "5"}}, mAuth);
    QCOMPARE(r.json.value("success"), QJsonValue(true));
    // With limit 5 the first page is full and the cursor is a number, so older messages remain.
    QCOMPARE(r.json.value("items").toArray().size(), 5);
    QVERIFY(r.json.value("next_before_id").isDouble());
    r = m_service.get("/app/v1/notifications/marketer-inbox", {}, auth);
    // A candidate token on the marketer inbox is refused, but never with 401.
    QVERIFY(r.status != 401 && r.json.value("success") != QJsonValue(true));
}

QTEST_GUILESS_MAIN(TestRefServiceLibrary)
#include "tst_refservice_library.moc"

// Question pictures come in the three formats question texts carry, each with its own type.
void TestRefServiceLibrary::staticPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("magic");
    // magic holds the leading bytes each served file must start with; rows expecting 404 leave
    // type and magic empty.
    QTest::newRow("PNG diagram") << "bar-chart-scores.png" << 200 << QByteArray("image/png") << QByteArray("\x89PNG");
    QTest::newRow("JPEG picture") << "market-dawn.jpg" << 200 << QByteArray("image/jpeg") << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("GIF picture") << "market-sign.gif" << 200 << QByteArray("image/gif") << QByteArray("GIF89a");
    QTest::newRow("unknown picture") << "market-dusk.jpg" << 404 << QByteArray() << QByteArray();
    QTest::newRow("another type") << "market-dawn.svg" << 404 << QByteArray() << QByteArray();
    // Suffixes are matched with their case, so .JPG is not served.
    QTest::newRow("suffix in capitals") << "market-dawn.JPG" << 404 << QByteArray() << QByteArray();
    // An encoded slash trying to reach the bank file from the static folder must also give 404.
    QTest::newRow("leaving the folder") << "..%2Fbank%2Fbank.json" << 404 << QByteArray() << QByteArray();
}

void TestRefServiceLibrary::staticPictures()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, magic);
    // fromEncoded keeps percent escapes such as %2F in the path, so the last row reaches the
    // service as one encoded component.
    const HttpResult r = m_service.send("GET", m_service.base().resolved(QUrl::fromEncoded("/static/" + name.toLatin1())), {}, {});
    QCOMPARE(r.status, status);
    if (status == 200) {
        // Type and leading bytes are checked only for files that are served.
        QCOMPARE(r.contentType, type);
        QVERIFY(r.raw.startsWith(magic));
    }
}

// A picture a question names but the service lacks would show as a broken image in every session.
void TestRefServiceLibrary::everyPictureOfTheBankIsServed()
{
    // Reads the question bank from the source tree given by TUVEK_SOURCE_DIR.
    QFile f(qEnvironmentVariable("TUVEK_SOURCE_DIR") + "/refservice/bank/bank.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Up to the end of the address: a closing parenthesis, a quote or a space.
    static const QRegularExpression picture(QStringLiteral("(/static/[^\\)\"' ]+)"));
    // A set, so each picture is requested once however many questions name it.
    QSet<QString> paths;
    for (const auto &v : QJsonDocument::fromJson(f.readAll()).object().value("questions").toArray()) {
        const QJsonObject q = v.toObject();
        // Pictures are searched for in the question text, the explanation and every option.
        QString texts = q.value("question_text").toString() + q.value("explanation").toString();
        for (const auto &option : q.value("options").toObject())
            texts += option.toString();
        for (auto it = picture.globalMatch(texts); it.hasNext();)
            paths.insert(it.next().captured(1));
    }
    // Two known pictures must be found, so a pattern that matched nothing could not let the loop
    // below pass without checking anything.
    QVERIFY(paths.contains("/static/market-dawn.jpg"));
    QVERIFY(paths.contains("/static/market-sign.gif"));
    // Every distinct path must be served with 200; the failing path is printed.
    for (const QString &path : std::as_const(paths))
        QVERIFY2(m_service.get(path).status == 200, qPrintable(path));
}
