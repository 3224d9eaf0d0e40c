// The candidate's inbox: the unread count and its mark, the messages screen's loading, paging and marks,
// and sign-out forgetting the mark.
#include "HomeFixture.h"

#include "core/Preferences.h"
#include "features/notifications/NotificationBellBackend.h"
#include "services/accounts/AuthService.h"
#include "services/inbox/InboxService.h"
#include "support/Await.h"
#include "widgets/InboxList.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

namespace {

// Every message shares the same body and the send time 2026-03-05T14:07:00Z, so only the id and
// the title derived from it tell two messages apart.
QJsonObject message(qint64 id)
{
    return {{"id", id}, {"title", QStringLiteral("Message %1").arg(id)}, {"message", "Keep practising."},
            {"sent_at", "2026-03-05T14:07:00Z"}};
}

// Messages `from` down to `to`, newest first.
QJsonArray messages(qint64 from, qint64 to)
{
    // Counts down, so the array is newest first; messages(42, 13) gives the 30 ids 42 to 13, and a
    // `from` below `to` gives an empty array.
    QJsonArray items;
    for (qint64 id = from; id >= to; --id)
        items.append(message(id));
    return items;
}

QString beforeIdOf(const SeenRequest &seen)
{
    // Yields an empty string when the request has no before_id, which is how a first-page request
    // is told from an older-page one.
    return QUrlQuery(seen.request.encodedQuery).queryItemValue(QStringLiteral("before_id"));
}

const QString kInbox = QStringLiteral("/app/v1/notifications/inbox");

} // namespace

class InboxTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedApi> m_api;
    InboxService *inbox() const { return InboxService::instance(); }

    void setStoredMark(qint64 id)
    {
        if (id < 0)
            Preferences::instance()->remove(QStringLiteral("inbox_last_seen_id"));
        else
            Preferences::instance()->setString(QStringLiteral("inbox_last_seen_id"), QString::number(id));
    }
    // The first page holds `first`; an older page (before_id) holds the 30 below its cursor, down to 1.
    void serve(const QJsonArray &first, const QJsonValue &cursor)
    {
        // The lambda copies `first` and `cursor`, so the handler keeps serving them after serve()
        // returns and until another handler is installed for the same path.
        m_api->on(kInbox, [first, cursor](const SeenRequest &seen) {
            const QString before = beforeIdOf(seen);
            if (before.isEmpty())
                return ApiReply::json({{"success", true}, {"items", first}, {"next_before_id", cursor}});
            // The older page starts just below the cursor. For before_id 13: top is 12, bottom is
            // max(1, -17) = 1, so the page is 12 down to 1 and next_before_id is null, which ends
            // the paging.
            const qint64 top = before.toLongLong() - 1;
            // For a cursor of 100, this gives 99 down to 70 with next_before_id 70, a full page of
            // 30 like the first.
            const qint64 bottom = qMax<qint64>(1, top - 29);
            return ApiReply::json({{"success", true}, {"items", messages(top, bottom)},
                                   {"next_before_id", bottom > 1 ? QJsonValue(bottom) : QJsonValue()}});
        });
    }
    // A screen counts as settled only when neither a first load nor a refresh of a shown list is
    // under way.
    static bool loaded(InboxListBackend &b) { return !b.loading() && !b.refreshing(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Send times are shown in local time.
        qputenv("TZ", "UTC");
    }
    void init()
    {
        // Each test gets its own scripted service, so request counts and requests.first() start
        // from nothing and no handler carries over from an earlier test.
        m_api = std::make_unique<ScriptedApi>();
        installApi(m_api->baseUrl(), m_folder);
        inbox()->reset();
    }

    void edgeCases_data()
    {
        QTest::addColumn<qint64>("stored");       // -1: no stored mark
        QTest::addColumn<QJsonArray>("page");
        QTest::addColumn<QJsonValue>("cursor");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<qint64>("markAfterOpen");
        QTest::addColumn<bool>("firstIsNew");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("firstSentAt");
        QTest::addColumn<int>("olderRequests");   // after scrolling to the end

        const QJsonArray full = messages(42, 13);
        // With no mark, all 30 messages of the first page are unread; any count above nine shows
        // as "9+", and opening the list stores the newest id, 42.
        QTest::newRow("no stored id: all unread, opening stores the newest")
            << qint64(-1) << full << QJsonValue(13) << 30 << "9+" << qint64(42) << true << "Message 42"
            << "5 Mar 2026, 2:07 PM" << 1;
        // Stored 50 is above the page's newest id, 42, so nothing is unread and the mark stays at
        // 50 after opening.
        QTest::newRow("a lower first id never lowers the mark but clears the badge")
            << qint64(50) << messages(42, 41) << QJsonValue() << 0 << "" << qint64(50) << false << "Message 42"
            << "5 Mar 2026, 2:07 PM" << 0;
        // Mark 30 against ids 42 to 13 leaves 42 to 31 unread: 12, shown as "9+".
        QTest::newRow("12 unread: 9+") << qint64(30) << full << QJsonValue(13) << 12 << "9+" << qint64(42) << true
                                       << "Message 42" << "5 Mar 2026, 2:07 PM" << 1;
        // Mark 39 leaves 42, 41 and 40 unread: 3.
        QTest::newRow("3 unread") << qint64(39) << full << QJsonValue(13) << 3 << "3" << qint64(42) << true
                                  << "Message 42" << "5 Mar 2026, 2:07 PM" << 1;
        QTest::newRow("nothing unread hides the badge") << qint64(42) << full << QJsonValue(13) << 0 << ""
                                                       << qint64(42) << false << "Message 42"
                                                       << "5 Mar 2026, 2:07 PM" << 1;
        // Mark 0 makes all five messages unread; with a null cursor, scrolling to the end asks for
        // no older page.
        QTest::newRow("null cursor: nothing older is asked for")
            << qint64(0) << messages(5, 1) << QJsonValue() << 5 << "5" << qint64(5) << true << "Message 5"
            << "5 Mar 2026, 2:07 PM" << 0;
        QJsonObject undated = message(9);
        undated.insert("sent_at", QJsonValue());
        QTest::newRow("null date: no date line") << qint64(8) << QJsonArray{undated} << QJsonValue() << 1 << "1"
                                                << qint64(9) << true << "Message 9" << "" << 0;
        QJsonObject untitled = message(9);
        untitled.insert("title", QJsonValue());
        QTest::newRow("null title: empty title") << qint64(8) << QJsonArray{untitled} << QJsonValue() << 1 << "1"
                                                << qint64(9) << true << "" << "5 Mar 2026, 2:07 PM" << 0;
    }

    void edgeCases()
    {
        QFETCH(qint64, stored);
        QFETCH(QJsonArray, page);
        QFETCH(QJsonValue, cursor);
        QFETCH(int, unread);
        QFETCH(QString, badge);
        QFETCH(qint64, markAfterOpen);
        QFETCH(bool, firstIsNew);
        QFETCH(QString, firstTitle);
        QFETCH(QString, firstSentAt);
        QFETCH(int, olderRequests);

        setStoredMark(stored);
        serve(page, cursor);

        // The bell's own refresh is the only inbox request before the wait, so requests.first()
        // below is the bell's request and carries limit=30.
        NotificationBellBackend bell; // refreshes on creation
        QVERIFY(waitUntil([&] { return m_api->requestsTo(kInbox).size() == 1; }));
        QTRY_COMPARE(bell.unreadCount(), unread);
        QCOMPARE(bell.badgeText(), badge);
        QCOMPARE(QUrlQuery(m_api->requests.first().request.encodedQuery).queryItemValue("limit"), QString("30"));

        InboxListBackend screen;
        screen.load();
        QVERIFY(waitUntil([&] { return loaded(screen); }));
        QCOMPARE(screen.items().size(), page.size());
        const QVariantMap first = screen.items().first().toMap();
        QCOMPARE(first.value("isNew").toBool(), firstIsNew);
        QCOMPARE(first.value("title").toString(), firstTitle);
        QCOMPARE(first.value("sentAtText").toString(), firstSentAt);
        // Opening the list moves the stored mark and also clears the bell's count, so the two
        // share the mark through the InboxService instance.
        QCOMPARE(inbox()->lastSeenId(), markAfterOpen);
        QCOMPARE(bell.unreadCount(), 0);
        QCOMPARE(bell.badgeText(), QString());

        const int before = m_api->requestsTo(kInbox).size();
        // Offset equal to the content height, so the list is at its very end. Rows with cursor 13
        // ask once for 12 to 1, whose null next_before_id stops further paging.
        screen.scrolled(2000, 2000);
        QVERIFY(waitUntil([&] { return !screen.loadingMore(); }));
        QCOMPARE(m_api->requestsTo(kInbox).size() - before, olderRequests);
        // The marks stay as they were when the list was loaded.
        QCOMPARE(screen.items().first().toMap().value("isNew").toBool(), firstIsNew);
    }

    void pagingStartsWithin300PixelsOfTheEnd()
    {
        serve(messages(42, 13), QJsonValue(13));
        InboxListBackend screen;
        screen.load();
        QVERIFY(waitUntil([&] { return loaded(screen); }));
        // Exactly 300 pixels from the end does not page; 701 is the first offset that does.
        screen.scrolled(700, 1000); // 300 from the end: not yet
        QTest::qWait(50);
        QCOMPARE(m_api->requestsTo(kInbox).size(), 1);
        screen.scrolled(701, 1000);
        // This second scroll arrives while the older page is in flight and must not start another
        // request, so only two requests are made in all.
        screen.scrolled(750, 1000); // one older page at a time
        QVERIFY(waitUntil([&] { return screen.items().size() == 42; }));
        const auto older = m_api->requestsTo(kInbox);
        QCOMPARE(older.size(), 2);
        QCOMPARE(beforeIdOf(older.last()), QString("13"));
        QVERIFY(!screen.hasMore());
    }

    void failedOlderPageChangesNothingAndIsTriedAgain()
    {
        serve(messages(42, 13), QJsonValue(13));
        InboxListBackend screen;
        screen.load();
        QVERIFY(waitUntil([&] { return loaded(screen); }));
        bool failNext = true;
        // Replaces the handler: the first older-page request fails with 500, and every later one
        // serves everything below its cursor down to 1 with a null cursor.
        m_api->on(kInbox, [&failNext](const SeenRequest &seen) {
            if (failNext) {
                failNext = false;
                return ApiReply::json({{"success", false}, {"detail", "Server error"}}, 500);
            }
            const qint64 top = beforeIdOf(seen).toLongLong() - 1;
            return ApiReply::json({{"success", true}, {"items", messages(top, 1)}, {"next_before_id", QJsonValue()}});
        });
        screen.scrolled(1000, 1000);
        QVERIFY(waitUntil([&] { return m_api->requestsTo(kInbox).size() == 2 && !screen.loadingMore(); }));
        // The failed page adds nothing, keeps hasMore so that scrolling can retry, and sets no
        // error text, which would otherwise replace the shown list.
        QCOMPARE(screen.items().size(), 30);
        QVERIFY(screen.hasMore());
        QCOMPARE(screen.errorText(), QString());

        screen.scrolled(1000, 1000);
        QVERIFY(waitUntil([&] { return screen.items().size() == 42; }));
        // The retry asks for the same cursor, 13, as the failed request.
        QCOMPARE(beforeIdOf(m_api->requestsTo(kInbox).last()), QString("13"));
    }

    void failedFirstLoadShowsItsTextAndTryAgainRecovers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A refusal's text is taken from detail.message in the reply body.
        QTest::newRow("server refusal") << 503 << QByteArray(R"({"success":false,"detail":{"error":"down","message":"Down for maintenance."}})")
                                        << "Down for maintenance.";
        // A success reply whose items is not an array falls back to the generic text.
        QTest::newRow("unreadable page") << 200 << QByteArray(R"({"success":true,"items":"none"})")
                                         << "Could not load messages.";
    }

    void failedFirstLoadShowsItsTextAndTryAgainRecovers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Captures by reference; the handler is called while this test function is still running,
        // so `status` and `body` are alive.
        m_api->on(kInbox, [&](const SeenRequest &) { return ApiReply{status, body}; });
        InboxListBackend screen;
        screen.load();
        QVERIFY(waitUntil([&] { return loaded(screen); }));
        QCOMPARE(screen.errorText(), error);
        QCOMPARE(screen.items().size(), 0);

        serve(messages(3, 1), QJsonValue());
        screen.load(); // "Try again"
        QVERIFY(waitUntil([&] { return loaded(screen); }));
        QCOMPARE(screen.errorText(), QString());
        QCOMPARE(screen.items().size(), 3);

        // A failed refresh keeps the list.
        m_api->on(kInbox, [&](const SeenRequest &) { return ApiReply{status, body}; });
        // With three rows already shown, load() starts a refresh rather than a first load, and a
        // failing refresh leaves the rows in place.
        screen.load();
        QVERIFY(screen.refreshing());
        QVERIFY(!screen.loading());
        QVERIFY(waitUntil([&] { return loaded(screen); }));
        QCOMPARE(screen.items().size(), 3);
    }

    void closedScreenDropsItsPage()
    {
        setStoredMark(5);
        serve(messages(9, 1), QJsonValue());
        // Holds the reply so that the screen can be destroyed while its first page is still on its
        // way.
        m_api->hold(kInbox);
        auto screen = std::make_unique<InboxListBackend>();
        screen->load();
        QVERIFY(waitUntil([&] { return m_api->requestsTo(kInbox).size() == 1; }));
        screen.reset();
        m_api->release();
        QTest::qWait(100);
        // The late page (newest id 9) arrives after the screen is gone and must not move the mark
        // off 5.
        QCOMPARE(inbox()->lastSeenId(), qint64(5));
    }

    void signOutForgetsTheMark()
    {
        setStoredMark(40);
        serve(messages(42, 13), QJsonValue(13));
        await(inbox()->refreshUnread());
        // Mark 40 against 42 to 13 leaves 42 and 41 unread.
        QCOMPARE(inbox()->unreadCount(), 2);

        // Clearing local data removes the stored mark and zeroes the count at once, without a new
        // request.
        await(AuthService().clearLocal());
        QVERIFY(!Preferences::instance()->getString("inbox_last_seen_id").has_value());
        QCOMPARE(inbox()->unreadCount(), 0);
        // The next candidate on this machine starts with every message unread.
        await(inbox()->refreshUnread());
        // With no mark, the whole first page of 30 counts as unread.
        QCOMPARE(inbox()->unreadCount(), 30);

        setStoredMark(42);
        await(AuthService().logout());
        // A full logout also resets the in-memory mark to 0, not just the stored one.
        QCOMPARE(inbox()->lastSeenId(), qint64(0));
    }

    void failedRefreshKeepsTheCount()
    {
        setStoredMark(39);
        serve(messages(42, 13), QJsonValue(13));
        await(inbox()->refreshUnread());
        QCOMPARE(inbox()->unreadCount(), 3);
        // A failed refresh must not zero the count; it keeps the 3 from the last good reply.
        m_api->on(kInbox, [](const SeenRequest &) { return ApiReply::json({{"success", false}}, 500); });
        await(inbox()->refreshUnread());
        QCOMPARE(inbox()->unreadCount(), 3);
    }
};

TUVEK_QML_TEST_MAIN(InboxTest)
#include "tst_inbox.moc"
