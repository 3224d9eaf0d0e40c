// The home screen in the app's real window against a loopback API: a fresh home page (leaving a practice
// builds one) whose practice in progress is known before the page is first drawn (a slow machine, a
// hidden window) lays its banner out without a polish loop (the QML error gate fails on one) and shows
// the banner's whole detail, wrapped or not, at any window width.
#include "HomeFixture.h"

#include "shell/AppRouter.h"
#include "support/QmlErrorGate.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

class HomeScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedApi> m_api;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(findOnCurrentScreen(m_window, name)); }
    bool shown(const QString &name) const { return item(name) && item(name)->isVisible(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_api = std::make_unique<ScriptedApi>();
        installApi(m_api->baseUrl(), m_folder);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QString failure;
        m_window = openAppWindow(*m_engine, m_api->baseUrl(), failure, AppStart::RoutedOn);
        QVERIFY2(m_window, qPrintable(failure));
        signIn(u"Ada Chioma Obi"_s, false, {"Use of English", "Physics"});
    }
    void cleanupTestCase()
    {
        appRouter().go(u"/welcome"_s);
        m_engine.reset();
        m_api.reset();
    }

    void bannerOfAFreshPage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("lines"); // of the detail
        QTest::newRow("480, wraps") << 480 << "untimed" << "Use of English" << 2;
        QTest::newRow("480, one line") << 480 << "timed" << "Physics" << 1;
        QTest::newRow("1280") << 1280 << "untimed" << "Use of English" << 1;
    }
    void bannerOfAFreshPage()
    {
        QFETCH(int, width);
        QFETCH(QString, mode);
        QFETCH(QString, subject);
        QFETCH(int, lines);
        const QJsonObject session{{"session_id", "s1"}, {"mode", mode}, {"subject", subject}, {"question_number", 12},
                                  {"total_questions", 60}, {"is_completed", false}};
        m_api->on(u"/app/v1/practice/current"_s, [session](const SeenRequest &) {
            return ApiReply::json({{"success", true}, {"session", session}});
        });
        m_window->resize(width, 800);
        QVERIFY(appRouter().go(u"/info"_s));
        QTRY_VERIFY(screensSettled(m_window));
        // Leaving a practice builds a new home page; here the session is known before the page is drawn.
        m_window->hide();
        QVERIFY(appRouter().go(u"/home"_s));
        QTRY_VERIFY(shown(u"resumeBanner"_s));
        QTest::qWait(50);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(screensSettled(m_window));
        QTest::qWait(100);

        QQuickItem *banner = item(u"resumeBanner"_s);
        QQuickItem *detail = item(u"resumeDetail"_s);
        QVERIFY(detail);
        QCOMPARE(detail->property("lineCount").toInt(), lines);
        // The whole detail lies inside the banner, clear of its edges.
        const QRectF inBanner = detail->mapRectToItem(banner, detail->boundingRect());
        QVERIFY2(inBanner.top() >= 8 && inBanner.bottom() <= banner->height() - 8,
                 qPrintable(u"detail %1..%2 in a banner %3 high"_s.arg(inBanner.top()).arg(inBanner.bottom()).arg(banner->height())));
    }
};

TUVEK_QML_TEST_MAIN(HomeScreenTest)
#include "tst_home_screen.moc"
