/*
 * Tests AppSettings. The API base override is accepted for https anywhere, and for http only on
 * loopback addresses or localhost. The --api-base argument wins over the environment value. A
 * refused override leaves the build value and returns a message naming the URL. installedVersion
 * drops everything from "+" on.
 */
#include "core/AppSettings.h"

#include <QTest>

using tuvek::AppSettings;

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void overrideRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.example.com" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
        QTest::newRow("http localhost") << "http://localhost:9000" << true;
        QTest::newRow("http remote") << "http://example.com" << false;
        QTest::newRow("http private lan") << "http://192.168.1.2" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("garbage") << "not a url" << false;
        QTest::newRow("loopback lookalike") << "http://127.0.0.1.example.com" << false;
    }
    void overrideRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // An empty message means the URL was accepted.
        QCOMPARE(AppSettings::validateApiBaseOverride(url).isEmpty(), accepted);
    }

    void argumentWinsOverEnvironment()
    {
        AppSettings s = AppSettings::fromBuild();
        // The second argument is the environment value. The trailing slash of the accepted URL is
        // dropped.
        QVERIFY(s.applyOverrides({"app", "--api-base", "http://127.0.0.1:8080/"}, "https://other.example").isEmpty());
        QCOMPARE(s.apiBase, QUrl("http://127.0.0.1:8080"));

        AppSettings e = AppSettings::fromBuild();
        QVERIFY(e.applyOverrides({"app"}, "https://env.example").isEmpty());
        QCOMPARE(e.apiBase, QUrl("https://env.example"));
    }

    void refusedOverrideKeepsBuildValue()
    {
        AppSettings s = AppSettings::fromBuild();
        const QUrl before = s.apiBase;
        const QString message = s.applyOverrides({"app", "--api-base", "http://example.com"}, {});
        QVERIFY(message.contains("http://example.com"));
        QCOMPARE(s.apiBase, before);
        // --api-base with no value after it is refused too.
        QVERIFY(!s.applyOverrides({"app", "--api-base"}, {}).isEmpty());
    }

    void installedVersionStopsAtPlus()
    {
        AppSettings s;
        s.productVersion = "2.3.4+17";
        QCOMPARE(s.installedVersion(), QString("2.3.4"));
        s.productVersion = "2.3.4";
        QCOMPARE(s.installedVersion(), QString("2.3.4"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
