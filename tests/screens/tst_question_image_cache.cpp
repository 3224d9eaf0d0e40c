// Question images ahead of time: three downloads at a time, none started once the screen is gone, and
// a fetched image served from the disk cache by a later engine (as after a restart), also offline.
#include "../practice/tst_practice_controller_fixture.h"
#include "features/practice/ImagePrecache.h"

#include <QDir>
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
    void threeAtATimeAndStopsWithTheScreen();
    void servedFromDiskAfterRestartAndOffline();
};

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
    auto *precache = new ImagePrecache(&network);
    precache->add(urls);
    QTRY_COMPARE(server.heldCount(), 3);
    QTest::qWait(100);
    QCOMPARE(server.heldCount(), 3);  // never more than three at once
    server.release();                 // a failed or finished download frees its place
    QTRY_COMPARE(server.heldCount(), 3);
    QCOMPARE(server.requests(QStringLiteral("/img/4.png")).size(), 1);

    delete precache;  // the screen went away
    while (server.heldCount() > 0)
        server.release();
    QTest::qWait(200);
    for (int i = 5; i <= 6; ++i)
        QCOMPARE(server.requests(QStringLiteral("/img/%1.png").arg(i)).size(), 0);
}

void QuestionImageCacheTest::servedFromDiskAfterRestartAndOffline()
{
    QDir(questionImageCacheFolder()).removeRecursively();
    PracticeServer server;
    server.on(QStringLiteral("/img/d.png"), [](const PracticeRequest &) {
        return CannedReply{200, QJsonObject{{"success", true}, {"image", "diagram"}}};
    });
    const QUrl url(server.baseUrl().toString() + QStringLiteral("/img/d.png"));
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
        QQmlEngine first;
        installQuestionImageCache(first);
        QNetworkAccessManager *network = first.networkAccessManager();
        ImagePrecache precache(network);
        QSignalSpy idle(&precache, &ImagePrecache::idle);
        precache.add({url.toString()});
        QVERIFY(idle.wait(5000));
    }
    QCOMPARE(server.requests(QStringLiteral("/img/d.png")).size(), 1);
    server.goOffline();
    QQmlEngine second;  // as after a restart
    installQuestionImageCache(second);
    const auto [body, fromCache] = fetch(second);
    QVERIFY(body.contains("diagram"));
    QVERIFY(fromCache);
    QCOMPARE(server.requests(QStringLiteral("/img/d.png")).size(), 1);
}

TUVEK_QML_TEST_MAIN(QuestionImageCacheTest)
#include "tst_question_image_cache.moc"
