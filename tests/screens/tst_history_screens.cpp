// The past-results and result-detail screens: their states, card and detail texts, "Result not found.",
// "Try again" after an error, and the history being dropped when a candidate signs out, so that the next
// candidate on the same computer sees only their own sessions.
#include "ResultsFixture.h"

#include "core/MemorySecureStorage.h"
#include "providers/accounts/AuthNotifier.h"
#include "providers/results/PastResultsQuery.h"
#include "shell/AppRouter.h"
#include "support/Await.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

namespace {
// Endpoint path used both to script the list reply and to count the requests made to it.
const QString kResults = u"/app/v1/results"_s;

// Builds one session as the service returns it; keys in extra replace the defaults because insert
// overwrites, so a test can null a field or swap the per-subject rows. The defaults give three
// subjects, one of them with total 0.
QJsonObject sessionJson(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject o{{"session_id", id},
                  {"mode", "timed"},
                  {"ended_at", "2025-03-05T23:30:00Z"},
                  {"duration_seconds", 7200},
                  {"total_correct", 98},
                  {"total_questions", 180},
                  {"per_subject", QJsonArray{QJsonObject{{"subject", "Use of English"}, {"correct", 40}, {"total", 60}, {"score", 70}},
                                             QJsonObject{{"subject", "Physics"}, {"correct", 20}, {"total", 40}, {"score", 62.5}},
                                             QJsonObject{{"subject", "Art"}, {"correct", 0}, {"total", 0}, {"score", 0}}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}
// Wraps sessions in the success envelope the list reply uses; an empty array yields an empty but
// successful list.
QJsonObject listOf(const QJsonArray &sessions)
{
    return QJsonObject{{"success", true}, {"sessions", sessions}};
}
} // namespace

// One fixture and window serve the whole case, built in initTestCase; init clears every cached
// results query so each test function reads only the reply it scripts.
class HistoryScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ResultsFixture> f;

    // Reads a property of the QML object named pastResultsBackend through the fixture.
    QVariant list(const char *property) const { return f->property(u"pastResultsBackend"_s, property); }
    QVariant detail(const char *property) const { return f->property(u"detailBackend"_s, property); }
    // Installs a signed-in user and waits for AuthNotifier to finish before returning, so later
    // requests see that user.
    void signIn(const QString &name, qint64 id)
    {
        User user;
        user.id = id;
        user.fullName = name;
        await(AuthNotifier::instance()->setUser(user));
    }
    void fresh()
    {
        // Without this a list fetched by an earlier test function would be served from cache and
        // its scripted reply ignored.
        PastResultsQuery::invalidateAll();
    }
    void openList()
    {
        QVERIFY(f->open(u"/results"_s));
        QTRY_VERIFY(list("state").toString() != u"loading"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        f = std::make_unique<ResultsFixture>();
        QVERIFY(f->window());
    }
    void cleanupTestCase() { f.reset(); }
    void init() { fresh(); }

    // Covers the default session, one with null mode and dates and both flags set, and one with an
    // unknown mode whose only subject has total 0.
    void cardsShowTheSessions()
    {
        f->reply(kResults, listOf({sessionJson(u"s1"_s),
                                   sessionJson(u"s2"_s, {{"mode", QJsonValue::Null}, {"ended_at", QJsonValue::Null},
                                                        {"started_at", QJsonValue::Null}, {"time_expired", true},
                                                        {"submitted_early", true}}),
                                   sessionJson(u"s3"_s, {{"mode", "sprint"}, {"submitted_early", true},
                                                        {"per_subject", QJsonArray{QJsonObject{{"subject", "Art"}, {"total", 0}, {"score", 50}}}}})}));
        openList();
        QCOMPARE(list("state").toString(), u"data"_s);
        const QVariantList cards = list("cards").toList();
        QCOMPARE(cards.size(), 3);
        const QVariantMap first = cards.at(0).toMap();
        QCOMPARE(first.value("modeLabel").toString(), u"Timed"_s);
        // 70 + 62.5 + 0 from the three per-subject scores gives 132.5.
        QCOMPARE(first.value("totalScoreText").toString(), u"132.5"_s);
        QCOMPARE(first.value("dateText").toString(), u"Mar 5, 2025"_s); // the UTC day of a Z date
        // The expected 33.1% equals 132.5 out of 400 rounded to one decimal, not 98/180, which
        // would be 54.4%.
        QCOMPARE(first.value("correctLine").toString(), u"98/180 correct  ·  33.1%"_s);
        // The Art row, with total 0, gets no chip.
        QCOMPARE(first.value("chips").toStringList(), (QStringList{u"Use of English 70.0%"_s, u"Physics 62.5%"_s}));
        QCOMPARE(first.value("flagText").toString(), QString());
        const QVariantMap second = cards.at(1).toMap();
        // A null mode still shows "Timed".
        QCOMPARE(second.value("modeLabel").toString(), u"Timed"_s);
        QCOMPARE(second.value("dateText").toString(), u"—"_s);
        // With both time_expired and submitted_early set, only "Time expired" is shown.
        QCOMPARE(second.value("flagText").toString(), u"Time expired"_s);
        const QVariantMap third = cards.at(2).toMap();
        // An unrecognised mode is shown as it came.
        QCOMPARE(third.value("modeLabel").toString(), u"sprint"_s);
        // Art's score of 50 is not counted because its total is 0, so the sum is 0.0 and there are
        // no chips.
        QCOMPARE(third.value("totalScoreText").toString(), u"0.0"_s);
        QVERIFY(third.value("chips").toStringList().isEmpty());
        QCOMPARE(third.value("flagText").toString(), u"Submitted early"_s);
        // The list is requested with limit=20.
        QCOMPARE(f->requestsTo(kResults).last().encodedQuery, u"limit=20"_s);
        QVERIFY(f->property(u"trendChart"_s, "visible").toBool());
        QVERIFY(!list("trendSummary").toString().isEmpty());

        // A card opens its detail.
        f->click(u"resultCard_0"_s);
        QTRY_COMPARE(appRouter().location(), u"/results/s1"_s);
    }

    // Each row gives a reply and status and the expected state; sentence and detail are checked
    // only when the state is "error", and detail only as a prefix.
    void emptyAndFailedLists_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("sentence"); // a failure in words, with its technical text beneath
        QTest::addColumn<QString>("detail");
        QTest::newRow("empty list") << listOf({}) << 200 << "data" << "" << "";
        // A successful reply without a sessions key is a decode failure, not an empty list.
        QTest::newRow("no sessions key") << QJsonObject{{"success", true}} << 200 << "error"
                                         << "Could not load results.\nThe service's reply could not be read. Please try again later."
                                         << "DecodeError(";
        QTest::newRow("server error") << QJsonObject{{"success", false}, {"detail", "Down."}} << 503 << "error"
                                      << "Could not load results.\nThe service is busy right now. Please try again in a moment."
                                      << "ApiException(http_503, Down.)";
    }
    void emptyAndFailedLists()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        f->reply(kResults, reply, status);
        openList();
        QTEST(list("state").toString(), "state");
        const bool error = list("state").toString() == u"error"_s;
        // The empty-results text shows for a successful list and is hidden on error.
        QCOMPARE(f->property(u"noPastResults"_s, "visible").toBool(), !error);
        if (error) {
            QTEST(f->property(u"historyError"_s, "sentence").toString(), "sentence");
            QFETCH(QString, detail);
            // Only a prefix is compared because the technical text can go on past it, as with
            // "DecodeError(".
            const QString shown = f->find(u"historyError"_s)->findChild<QObject *>(u"failureDetail"_s)->property("text").toString();
            QVERIFY2(shown.startsWith(detail), qPrintable(shown));
            // "Try again" fetches anew.
            f->reply(kResults, listOf({sessionJson(u"s9"_s)}));
            f->click(u"tryAgainButton"_s);
            QTRY_COMPARE(list("state").toString(), u"data"_s);
            QCOMPARE(list("cards").toList().size(), 1);
        }
    }

    void detailOfOneSession()
    {
        // The second id holds a slash and has no duration, to test routing and the missing time
        // line.
        f->reply(kResults, listOf({sessionJson(u"s1"_s), sessionJson(u"s/2"_s, {{"duration_seconds", QJsonValue::Null}})}));
        QVERIFY(f->open(u"/results/s1"_s));
        QTRY_COMPARE(detail("state").toString(), u"data"_s);
        QVERIFY(detail("found").toBool());
        QCOMPARE(detail("totalScoreText").toString(), u"132.5"_s);
        QCOMPARE(detail("summaryLine").toString(), u"33.1%  ·  98 correct out of 180"_s);
        // 7200 seconds is shown as 120 minutes; hours are not split out.
        QCOMPARE(detail("timeSpent").toString(), u"Time spent: 120m 0s"_s);
        const QVariantList rows = detail("subjects").toList();
        // The detail keeps the subject with total 0, unlike the card chips.
        QCOMPARE(rows.size(), 3); // total 0 included
        QCOMPARE(rows.at(2).toMap().value("countLine").toString(), u"0/0"_s);
        QCOMPARE(rows.at(1).toMap().value("scoreText").toString(), u"62.5%"_s);
        // Kept so the end of the test can show that the later detail screens made no new list
        // request.
        const int requests = f->requestsTo(kResults).size();

        // A second detail reuses the list; one without a duration shows no time line.
        QVERIFY(f->open(u"/results/"_s + QString::fromUtf8(QUrl::toPercentEncoding(u"s/2"_s))));
        QTRY_COMPARE(detail("state").toString(), u"data"_s);
        QVERIFY(detail("found").toBool());
        QCOMPARE(detail("timeSpent").toString(), QString());
        QVERIFY(!f->property(u"timeSpent"_s, "visible").toBool());
        // An unknown id still ends in state "data", with found false and the not-found text, not
        // an error.
        QVERIFY(f->open(u"/results/missing"_s));
        QTRY_COMPARE(detail("state").toString(), u"data"_s);
        QVERIFY(!detail("found").toBool());
        QVERIFY(f->property(u"resultNotFound"_s, "visible").toBool());
        QCOMPARE(f->property(u"resultNotFound"_s, "text").toString(), u"Result not found."_s);
        QCOMPARE(f->requestsTo(kResults).size(), requests);
    }

    // Two users' lists are scripted against two access tokens; switching the stored token between
    // sign-ins decides which reply each user's requests receive.
    void signOutDropsTheHistory()
    {
        f->reply(kResults, listOf({sessionJson(u"ada-1"_s), sessionJson(u"ada-2"_s)}), 200, u"token-ada"_s);
        f->reply(kResults, listOf({sessionJson(u"bola-1"_s)}), 200, u"token-bola"_s);
        f->storage()->values = {{"access_token", "token-ada"}, {"refresh_token", "r1"}};
        signIn(u"Ada Obi"_s, 1);
        openList();
        QCOMPARE(list("cards").toList().size(), 2);
        QVERIFY(f->open(u"/results/ada-1"_s));
        QTRY_COMPARE(detail("state").toString(), u"data"_s);
        QVERIFY(detail("found").toBool());

        // Ada signs out on a shared computer; Bola signs in.
        await(AuthNotifier::instance()->clearLocal());
        QVERIFY(PastResultsQuery::forList()->data().isEmpty());
        QVERIFY(PastResultsQuery::forDetail()->data().isEmpty());
        f->storage()->values = {{"access_token", "token-bola"}, {"refresh_token", "r2"}};
        signIn(u"Bola Ade"_s, 2);
        openList();
        const QVariantList cards = list("cards").toList();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.at(0).toMap().value("sessionId").toString(), u"bola-1"_s);
        // Ada's session id, opened by Bola, must come back not found rather than from leftover
        // data.
        QVERIFY(f->open(u"/results/ada-1"_s));
        QTRY_COMPARE(detail("state").toString(), u"data"_s);
        QVERIFY(!detail("found").toBool());
    }

    // While the list is on screen, invalidating the queries must refetch it and update the cards
    // without reopening the screen.
    void droppedWhileShownLoadsAgain()
    {
        // Replaces the stored token left over from the sign-out test.
        f->storage()->values = {{"access_token", "token-other"}};
        f->reply(kResults, listOf({sessionJson(u"s1"_s)}));
        openList();
        QCOMPARE(list("cards").toList().size(), 1);
        // The new reply is scripted before the invalidation so the refetch gets two sessions.
        f->reply(kResults, listOf({sessionJson(u"s1"_s), sessionJson(u"s-new"_s)}));
        PastResultsQuery::invalidateAll(); // what a finished session does
        QTRY_COMPARE(list("cards").toList().size(), 2);
    }
};

TUVEK_QML_TEST_MAIN(HistoryScreensTest)
#include "tst_history_screens.moc"
