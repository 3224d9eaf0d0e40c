// The candidate's and the marketer's messages screens in the app's real window, driven by the mouse
// wheel and keys: an older page adds its rows without moving the list, a refresh while an older page is
// on its way leaves no gap, messages are plain text (no markup, no pictures fetched), and the marketer's
// messages go with their dashboard.
#include "HomeFixture.h"

#include "core/ApiClient.h"
#include "core/AppSettings.h"
#include "services/inbox/InboxService.h"
#include "services/marketer/MarketerInboxService.h"
#include "shell/AppRouter.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"
#include "widgets/InboxList.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include "support/QmlErrorGate.h"
#include <QUrlQuery>
#include <QWheelEvent>

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

namespace {

const QString kInbox = u"/app/v1/notifications/inbox"_s;
const QString kMarketerInbox = u"/app/v1/notifications/marketer-inbox"_s;
const QString kMarketerStatus = u"/app/v1/marketer/status"_s;

// Messages of one to five lines, so that rows the list has not built yet have heights it can only guess.
QJsonObject message(qint64 id)
{
    QStringList lines;
    for (qint64 line = 0; line <= id % 5; ++line)
        lines.append(u"Keep practising."_s);
    return {{"id", id}, {"title", u"Message %1"_s.arg(id)}, {"message", lines.join(u'\n')},
            {"sent_at", "2026-03-05T14:07:00Z"}};
}

QString beforeIdOf(const SeenRequest &seen)
{
    return QUrlQuery(seen.request.encodedQuery).queryItemValue(u"before_id"_s);
}

} // namespace

// How the marketer's messages close in marketerMessagesGoWithTheDashboard.
enum class MessagesEnd { SignedOut, OtherScreen, WindowClosed, Escape, KeysAgain };

class InboxScreensTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedApi> m_api;
    MemorySecureStorage *m_storage = nullptr;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    qint64 m_newest = 42;           // the newest message on the service
    QJsonArray m_firstItems;        // when set, the first page instead of the numbered messages
    quint64 m_wheelTime = 0;        // the time stamp of the last wheel notch

    QString inboxPath(bool marketer) const { return marketer ? kMarketerInbox : kInbox; }

    // Pages of 30, newest first, from m_newest down to 1.
    void serveMessages(bool marketer)
    {
        m_api->on(inboxPath(marketer), [this](const SeenRequest &seen) {
            const QString before = beforeIdOf(seen);
            if (before.isEmpty() && !m_firstItems.isEmpty())
                return ApiReply::json({{"success", true}, {"items", m_firstItems}, {"next_before_id", QJsonValue()}});
            const qint64 top = before.isEmpty() ? m_newest : before.toLongLong() - 1;
            const qint64 bottom = qMax<qint64>(1, top - 29);
            QJsonArray items;
            for (qint64 id = top; id >= bottom; --id)
                items.append(message(id));
            return ApiReply::json({{"success", true}, {"items", items},
                                   {"next_before_id", bottom > 1 ? QJsonValue(bottom) : QJsonValue()}});
        });
    }

    // Anything called `name` in the window: screens, and the page the marketer's bell opens over them.
    QObject *find(const QString &name) const { return findInWindow(m_window, name); }
    QQuickItem *list() const { return qobject_cast<QQuickItem *>(find(u"messageList"_s)); }
    QObject *backend() const { return find(u"inboxBackend"_s); }

    void clickItem(QQuickItem *item)
    {
        QVERIFY(item);
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    }
    // One notch of the mouse wheel down over the list, then until the list stops.
    void wheelDown(QQuickItem *view)
    {
        const QPoint at = view->mapToScene(QPointF(view->width() / 2, view->height() / 2)).toPoint();
        QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A wheel turned by hand: the list works out its speed from the time between notches.
        m_wheelTime += 100;
        event.setTimestamp(m_wheelTime);
        QGuiApplication::sendEvent(m_window, &event);
        QTRY_VERIFY(!view->property("moving").toBool());
    }
    // Wheels down until the list asks for the page older than `before`.
    void wheelUntilOlderPageAsked(bool marketer, const QString &before)
    {
        QQuickItem *view = list();
        QVERIFY(view);
        auto asked = [&] {
            for (const SeenRequest &seen : m_api->requestsTo(inboxPath(marketer)))
                if (beforeIdOf(seen) == before)
                    return true;
            return false;
        };
        for (int notch = 0; notch < 200 && !asked(); ++notch)
            wheelDown(view);
        QVERIFY2(asked(), qPrintable(u"no request for the page before "_s + before));
    }

    // Opens the candidate's messages, or the marketer's through the bell on their dashboard.
    void openMessages(bool marketer)
    {
        if (!marketer) {
            QVERIFY(appRouter().go(u"/notifications"_s));
        } else {
            m_storage->values.insert(u"marketer_access_token"_s, u"mkt"_s);
            QVERIFY(appRouter().go(u"/marketer"_s));
            QTRY_VERIFY(find(u"marketerBell"_s) && qobject_cast<QQuickItem *>(find(u"marketerBell"_s))->isVisible());
            QTRY_VERIFY(screensSettled(m_window));
            clickItem(qobject_cast<QQuickItem *>(find(u"marketerBell"_s)));
        }
        QTRY_VERIFY(screensSettled(m_window));
        QTRY_VERIFY(list() && list()->isVisible() && list()->property("count").toInt() > 0);
        QTRY_VERIFY(!backend()->property("loading").toBool() && !backend()->property("refreshing").toBool());
        m_window->requestActivate();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        m_api = std::make_unique<ScriptedApi>();
        m_storage = installApi(m_api->baseUrl(), m_folder);
        // Replies are held back on purpose here: a loaded machine must not turn them into time-outs.
        ApiClient::Config config;
        config.baseUrl = m_api->baseUrl();
        config.connectTimeout = std::chrono::milliseconds(5000);
        config.receiveTimeout = std::chrono::milliseconds(60000);
        ApiClient::configureForTesting(config);
        m_api->on(kMarketerStatus, [](const SeenRequest &) {
            return ApiReply::json({{"success", true},
                                   {"marketer", QJsonObject{{"name", "Bola Adeyemi"}, {"status_label", "Freelance Marketer"},
                                                            {"referral_code", "BOLA01"}, {"referral_link", "https://tuvek.ng/r/BOLA01"}}},
                                   {"statement", QJsonObject{{"balance", 0}}}});
        });
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QString failure;
        m_window = openAppWindow(*m_engine, m_api->baseUrl(), failure, AppStart::RoutedOn);
        QVERIFY2(m_window, qPrintable(failure));
    }
    void cleanupTestCase()
    {
        appRouter().go(u"/welcome"_s);
        m_engine.reset();
        m_api.reset();
    }
    void init()
    {
        m_newest = 42;
        m_firstItems = {};
        m_api->requests.clear();
        InboxService::instance()->reset();
        MarketerInboxService::instance().forget();
    }

    void olderPageKeepsThePlace_data()
    {
        QTest::addColumn<bool>("marketer");
        QTest::newRow("candidate") << false;
        QTest::newRow("marketer") << true;
    }
    void olderPageKeepsThePlace()
    {
        QFETCH(bool, marketer);
        serveMessages(marketer);
        openMessages(marketer);
        QCOMPARE(list()->property("count").toInt(), 30);

        m_api->hold(inboxPath(marketer));
        wheelUntilOlderPageAsked(marketer, u"13"_s);
        QTRY_VERIFY(backend()->property("loadingMore").toBool());
        const qreal place = list()->property("contentY").toReal();
        QVERIFY(place > 500); // well down the first page
        m_api->release();
        m_api->hold(inboxPath(marketer), false);
        QTRY_COMPARE(list()->property("count").toInt(), 42);
        QTRY_VERIFY(!backend()->property("loadingMore").toBool());
        QTest::qWait(100);
        // The candidate reads on where they were; the older messages are below.
        QCOMPARE(list()->property("contentY").toReal(), place);
        wheelDown(list());
        QVERIFY(list()->property("contentY").toReal() > place);
    }

    void refreshWhileAnOlderPageLoadsLeavesNoGap_data()
    {
        QTest::addColumn<bool>("marketer");
        QTest::newRow("candidate") << false;
        QTest::newRow("marketer") << true;
    }
    void refreshWhileAnOlderPageLoadsLeavesNoGap()
    {
        QFETCH(bool, marketer);
        serveMessages(marketer);
        openMessages(marketer);
        m_api->hold(inboxPath(marketer));
        wheelUntilOlderPageAsked(marketer, u"13"_s);

        // A new message arrives; F5 reloads while the page below 13 is still on its way.
        m_newest = 43;
        QTest::keyClick(m_window, Qt::Key_F5);
        QTRY_COMPARE(m_api->heldCount(), 2);
        m_api->releaseNewest(); // the new first page (43 to 14) overtakes the older page
        QTRY_VERIFY(!backend()->property("refreshing").toBool());
        m_api->release();       // the late page (12 to 1) of the list that was replaced
        m_api->hold(inboxPath(marketer), false);
        QTest::qWait(200);
        QCOMPARE(list()->property("count").toInt(), 30);
        QVERIFY(!backend()->property("loadingMore").toBool());

        // Reading on asks for the page below the new list's end, and every message is there once.
        wheelUntilOlderPageAsked(marketer, u"14"_s);
        QTRY_COMPARE(list()->property("count").toInt(), 43);
        const QVariantList rows = qobject_cast<InboxListBackend *>(backend())->items();
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).toMap().value("messageId").toLongLong(), qint64(43 - i));
    }

    // The keyboard alone: Tab reaches the list, End goes to its end (and the older page comes), Home back.
    void keysScrollTheList()
    {
        serveMessages(false);
        openMessages(false);
        for (int i = 0; i < 10 && !list()->hasActiveFocus(); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QVERIFY(list()->hasActiveFocus());
        const qreal top = list()->property("contentY").toReal();
        QTest::keyClick(m_window, Qt::Key_PageDown);
        QVERIFY(list()->property("contentY").toReal() > top);
        QTest::keyClick(m_window, Qt::Key_End);
        QTRY_COMPARE(list()->property("count").toInt(), 42);
        QTest::keyClick(m_window, Qt::Key_End);
        // The last message shows whole at the bottom.
        auto *view = list();
        QTRY_VERIFY(view->property("contentY").toReal() + view->height()
                    >= view->property("originY").toReal() + view->property("contentHeight").toReal() - 1);
        QTest::keyClick(m_window, Qt::Key_Home);
        // The newest message shows whole at the top.
        QTRY_VERIFY(view->property("contentY").toReal() <= view->property("originY").toReal());
        auto *newest = qobject_cast<QQuickItem *>(find(u"messageCard_42"_s));
        QVERIFY(newest);
        QVERIFY(newest->mapToItem(view, QPointF(0, 0)).y() >= 0);
    }

    // The marketer's messages open over the dashboard and belong to its bell: when the dashboard goes
    // (the marketer is signed out by the service, or the app moves on to another screen), they go with
    // it, and nothing is left over the next screen; closed on the dashboard, the focus is back on the bell.
    void marketerMessagesGoWithTheDashboard_data()
    {
        QTest::addColumn<MessagesEnd>("how");
        QTest::addColumn<QString>("next");
        QTest::newRow("signed out by the service") << MessagesEnd::SignedOut << u"/login"_s;
        QTest::newRow("moved on to another screen") << MessagesEnd::OtherScreen << u"/welcome"_s;
        QTest::newRow("window closed") << MessagesEnd::WindowClosed << u""_s;
        QTest::newRow("closed with Escape: back on the dashboard") << MessagesEnd::Escape << u"/marketer"_s;
        QTest::newRow("opened with Space, closed with Escape") << MessagesEnd::KeysAgain << u"/marketer"_s;
    }
    void marketerMessagesGoWithTheDashboard()
    {
        QFETCH(MessagesEnd, how);
        QFETCH(QString, next);
        serveMessages(true);
        openMessages(true);
        QPointer<QObject> page = find(u"marketerMessagesPage"_s);
        QVERIFY(page);
        QTRY_VERIFY(page->property("opened").toBool());

        if (how == MessagesEnd::WindowClosed) {
            m_engine.reset();
            QVERIFY2(!page, "the messages page outlived the window");
            QVERIFY(appRouter().go(u"/welcome"_s));
            m_engine = std::make_unique<QQmlApplicationEngine>();
            QString failure;
            m_window = openAppWindow(*m_engine, m_api->baseUrl(), failure, AppStart::RoutedOn);
            QVERIFY2(m_window, qPrintable(failure));
            return;
        }
        if (how == MessagesEnd::Escape || how == MessagesEnd::KeysAgain) {
            auto *bell = qobject_cast<QQuickItem *>(find(u"marketerBell"_s));
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(!page);
            QCOMPARE(appRouter().location(), next);
            // The bell counts again: everything has been read.
            QTRY_VERIFY(!find(u"marketerBadge"_s)->property("visible").toBool());
            // The focus is back on the bell, without its ring after the mouse.
            QTRY_COMPARE(m_window->activeFocusItem(), bell);
            QVERIFY(!bell->property("visualFocus").toBool());
            if (how == MessagesEnd::KeysAgain) {
                // From the keyboard: away and back to the bell, open, close; the ring shows again.
                QTest::keyClick(m_window, Qt::Key_Tab);
                QTest::keyClick(m_window, Qt::Key_Backtab);
                QTRY_VERIFY(bell->property("visualFocus").toBool());
                QTest::keyClick(m_window, Qt::Key_Space);
                QTRY_VERIFY(find(u"marketerMessagesPage"_s));
                QTRY_VERIFY(find(u"marketerMessagesPage"_s)->property("opened").toBool());
                QTest::keyClick(m_window, Qt::Key_Escape);
                QTRY_VERIFY(!find(u"marketerMessagesPage"_s));
                QTRY_COMPARE(m_window->activeFocusItem(), bell);
                QVERIFY(bell->property("visualFocus").toBool());
            }
            return;
        }
        if (how == MessagesEnd::SignedOut)
            Q_EMIT ApiClient::instance()->forcedLogout(u"Your session has ended. Please sign in again."_s);
        else
            QVERIFY(appRouter().go(next));
        QTRY_COMPARE(appRouter().location(), next);
        QTRY_VERIFY(screensSettled(m_window));
        QTest::qWait(300);
        QVERIFY(!find(u"marketerBell"_s));
        QVERIFY2(!page, "the messages page outlived the dashboard");
        QVERIFY(!find(u"messageList"_s));
        QVERIFY(!AppRouter::closePopupsUnder(m_window));
        // The next screen keeps the focus it gave itself (the bell does not pull it back as it goes).
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY2(!focused || focused == m_window->contentItem() || currentScreen(m_window)->isAncestorOf(focused),
                 qPrintable(QDebug::toString(focused)));
    }

    void messagesArePlainText_data()
    {
        QTest::addColumn<bool>("marketer");
        QTest::newRow("candidate") << false;
        QTest::newRow("marketer") << true;
    }
    void messagesArePlainText()
    {
        QFETCH(bool, marketer);
        const QString picture = m_api->baseUrl().toString() + u"/pixel.png"_s;
        const QString title = u"<b>Prize</b> <img src=\""_s + picture + u"\">"_s;
        const QString text = u"<p>Claim it <a href=\"https://example.ng/win\">here</a></p><img src=\"/pixel.png\">"_s;
        m_firstItems = QJsonArray{QJsonObject{{"id", 7}, {"title", title}, {"message", text}, {"sent_at", QJsonValue()}}};
        serveMessages(marketer);
        openMessages(marketer);
        QObject *card = find(u"messageCard_7"_s);
        QVERIFY(card);
        QObject *titleLabel = card->findChild<QObject *>(u"messageTitle"_s);
        QObject *textLabel = card->findChild<QObject *>(u"messageText"_s);
        QCOMPARE(titleLabel->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(textLabel->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(titleLabel->property("text").toString(), title);
        QCOMPARE(textLabel->property("text").toString(), text);
        QTest::qWait(300);
        QVERIFY(m_api->requestsTo(u"/pixel.png"_s).isEmpty());
    }
};

TUVEK_QML_TEST_MAIN(InboxScreensTest)
#include "tst_inbox_screens.moc"
