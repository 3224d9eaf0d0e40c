// Question images ahead of time: three downloads at a time, none started once the screen is gone, and
// a fetched image served from the disk cache by a later engine (as after a restart), also offline. And
// a picture no view shows any more is not kept decoded: coming back to it loads it again.
#include "../practice/tst_practice_controller_fixture.h"
#include "features/practice/ImagePrecache.h"
#include "shell/AppStartup.h"
#include "shell/QmlModule.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;

class QuestionImageCacheTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void threeAtATimeAndStopsWithTheScreen();
    void servedFromDiskAfterRestartAndOffline();
    void pictureNoLongerShownIsLetGo_data();
    void pictureNoLongerShownIsLetGo();
};

// prepareApplication runs before any engine or window exists. The graphics API is also set here,
// since Qt applies it only to windows created afterwards.
void QuestionImageCacheTest::initTestCase()
{
    prepareApplication();
    // The weak machine's renderer, the one that lets go of pictures at once.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// All six addresses are held by the server, so a download that has started stays open until it is
// released. That makes the number of parallel downloads visible as heldCount().
void QuestionImageCacheTest::threeAtATimeAndStopsWithTheScreen()
{
    PracticeServer server;
    QStringList urls;
    for (int i = 1; i <= 6; ++i) {
        const QString path = QStringLiteral("/img/%1.png").arg(i);
        server.hold(path);
        urls.append(server.baseUrl().toString() + path);
    }
    QNetworkAccessManager network;
    // Allocated with new so it can be deleted halfway through, as when the screen goes away;
    // network is declared first and outlives it.
    auto *precache = new ImagePrecache(&network);
    precache->add(urls);
    // Waits until three are held, then checks again after 100 ms, so a fourth request sent a
    // little later would still be caught.
    QTRY_COMPARE(server.heldCount(), 3);
    QTest::qWait(100);
    QCOMPARE(server.heldCount(), 3);  // never more than three at once
    // Each release answers one held request. The freed place goes to the next address in the list,
    // so /img/4.png is asked for exactly once.
    server.release();                 // a failed or finished download frees its place
    QTRY_COMPARE(server.heldCount(), 3);
    QCOMPARE(server.requests(QStringLiteral("/img/4.png")).size(), 1);

    delete precache;  // the screen went away
    // Drains the three downloads still open after the precache is gone, one release at a time.
    while (server.heldCount() > 0)
        server.release();
    // Leaves time for any queued download to start before checking that /img/5.png and /img/6.png
    // were never requested.
    QTest::qWait(200);
    for (int i = 5; i <= 6; ++i)
        QCOMPARE(server.requests(QStringLiteral("/img/%1.png").arg(i)).size(), 0);
}

// The cache folder is removed first, so an image stored by an earlier run cannot satisfy the
// offline fetch.
void QuestionImageCacheTest::servedFromDiskAfterRestartAndOffline()
{
    QDir(questionImageCacheFolder()).removeRecursively();
    PracticeServer server;
    server.on(QStringLiteral("/img/d.png"), [](const PracticeRequest &) {
        return CannedReply{200, QJsonObject{{"success", true}, {"image", "diagram"}}};
    });
    const QUrl url(server.baseUrl().toString() + QStringLiteral("/img/d.png"));
    // Waits up to 5 s for the reply. The body is empty on any network error, and
    // SourceIsFromCacheAttribute tells whether the network manager answered from its cache.
    auto fetch = [&](QQmlEngine &engine) {
        QNetworkReply *reply = engine.networkAccessManager()->get(QNetworkRequest(url));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
        reply->deleteLater();
        return std::make_pair(body, fromCache);
    };
    {
        // The first engine and its precache live in their own block, so both are destroyed before
        // the second engine is made, as on a restart.
        QQmlEngine first;
        installQuestionImageCache(first);
        QNetworkAccessManager *network = first.networkAccessManager();
        ImagePrecache precache(network);
        QSignalSpy idle(&precache, &ImagePrecache::idle);
        precache.add({url.toString()});
        // idle is emitted once the precache has no download left. Waiting on it ensures the image
        // was written to disk before the engine goes.
        QVERIFY(idle.wait(5000));
    }
    // Exactly one request so far: the precache's download.
    QCOMPARE(server.requests(QStringLiteral("/img/d.png")).size(), 1);
    // From here any network request would fail, so "diagram" can only come from the disk cache
    // installed on the second engine.
    server.goOffline();
    QQmlEngine second;  // as after a restart
    installQuestionImageCache(second);
    const auto [body, fromCache] = fetch(second);
    QVERIFY(body.contains("diagram"));
    QVERIFY(fromCache);
    // The count is still 1: the offline fetch never reached the server.
    QCOMPARE(server.requests(QStringLiteral("/img/d.png")).size(), 1);
}

// The two ways a picture stops being shown: the view stays and gets other content, or the Loader
// destroys the whole view.
void QuestionImageCacheTest::pictureNoLongerShownIsLetGo_data()
{
    QTest::addColumn<bool>("viewGoes");
    QTest::newRow("the question changes") << false;
    QTest::newRow("the view goes with its page") << true;
}

// The engine has no disk cache here: showing the picture again asks the service only when it was not
// kept decoded in memory.
void QuestionImageCacheTest::pictureNoLongerShownIsLetGo()
{
    QFETCH(bool, viewGoes);
    PracticeServer server;
    // The picture is 120 by 90 pixels, matching the width and height given in the img tag, so a
    // laid-out picture makes the content at least 90 tall.
    const QByteArray picture = pngPicture(120, 90);
    const QString path = QStringLiteral("/img/shown.png");
    server.on(path, [picture](const PracticeRequest &) { return CannedReply{200, {}, picture, "image/png"}; });
    const QString withPicture = QStringLiteral("<p>Read the chart.</p><img src=\"%1%2\" width=\"120\" height=\"90\">")
                                    .arg(server.baseUrl().toString(), path);

    QQmlApplicationEngine engine;
    // The module is registered before the component is compiled, so `import Tuvek` resolves. The
    // component's own address sits under qrc:/Tuvek as well.
    ensureQmlModule();
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tuvek
Window {
    id: root
    width: 400; height: 300; visible: true
    property string content
    property bool shown: true
    readonly property Item view: loader.item
    Loader {
        id: loader
        active: shown
        sourceComponent: QuestionRenderer { width: 380; content: root.content }
    }
}
)", QUrl(QStringLiteral("qrc:/Tuvek/test/Pictures.qml")));
    // The window is owned here; a null result means the QML failed, and errorString says why.
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    auto *quick = qobject_cast<QQuickWindow *>(window.get());
    QVERIFY(QTest::qWaitForWindowExposed(quick));
    // view is null while the Loader is inactive. A contentHeight of at least 90 means the picture
    // is laid out at its full height.
    const auto pictureShown = [&] {
        auto *view = window->property("view").value<QQuickItem *>();
        return view && view->property("contentHeight").toReal() >= 90;
    };

    window->setProperty("content", withPicture);
    QTRY_VERIFY(pictureShown() && server.count(path) >= 1);
    // Any further requests for the first showing are counted into fetched, so later only the fetch
    // caused by showing the picture again is measured.
    QTest::qWait(200);
    const int fetched = server.count(path);

    if (viewGoes)
        window->setProperty("shown", false);
    else
        window->setProperty("content", QStringLiteral("A question without a picture."));
    QTRY_VERIFY(!pictureShown());
    QTest::qWait(100);
    if (viewGoes)
        window->setProperty("shown", true);
    else
        window->setProperty("content", withPicture);
    // Exactly one more fetch: the picture was loaded again because it was not kept decoded.
    QTRY_COMPARE(server.count(path), fetched + 1);
}

TUVEK_QML_TEST_MAIN(QuestionImageCacheTest)
#include "tst_question_image_cache.moc"
