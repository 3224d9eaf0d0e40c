// Server text through both screens that show it as rich text: one table of ordinary and hostile picture
// addresses (single quotes, file and share addresses, backgrounds, style sheets, CSS escapes) given as a
// question and option on the practice screen and as a question and explanation on the review screen, in
// the app's real window. Every view shows the same prepared text; nothing but http(s) pictures is left in
// what it draws.
#include "../practice/tst_practice_controller_fixture.h"
#include "core/AppSettings.h"
#include "providers/practice/PracticeNotifier.h"
#include "providers/results/FinishedSession.h"
#include "shell/AppRouter.h"
#include "support/RootWindow.h"
#include "support/ScreenQuery.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

class QuestionTextScreensTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<PracticeServer> m_server;
    MemorySecureStorage m_storage;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QString m_text; // the server text of the current row
    int m_sessions = 0;

    QObject *find(const QString &name) const { return findOnCurrentScreen(m_window, name); }
    // What a question view shows: its prepared text, and "plain:" in front when it is shown as plain text.
    // The view lays that text out as rich text (pictures fitted, line spacing): every picture left in
    // what it draws is an http(s) address, else "<loads ...>" tells which.
    static QString shown(QObject *view)
    {
        if (!view)
            return u"<no view>"_s;
        const QVariantMap prepared = view->property("prepared").toMap();
        QTextDocument drawn;
        drawn.setHtml(view->property("text").toString());
        for (QTextBlock b = drawn.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QString name = format.toImageFormat().name();
                if (!name.startsWith(u"http://"_s) && !name.startsWith(u"https://"_s))
                    return u"<loads "_s + name + u'>';
            }
        return (prepared.value(u"html"_s).toBool() ? QString() : u"plain:"_s) + prepared.value(u"text"_s).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<PracticeServer>();
        m_server->on("start", [this](const PracticeRequest &) {
            const QString text = m_text;
            const QJsonObject pack = PracticeServer::withFirstQuestion(m_server->packFor(u"English"_s), [text](QJsonObject &q) {
                q.insert(u"question_text"_s, text);
                QJsonObject options = q.value("options"_L1).toObject();
                options.insert(u"A"_s, text);
                q.insert(u"options"_s, options);
            });
            return CannedReply{200, m_server->startReply(pack)};
        });
        m_server->on("review", [this](const PracticeRequest &) {
            const QJsonObject item{{"status", "missed"}, {"subject", "English"}, {"question_text", m_text},
                                   {"explanation", m_text}, {"user_answer", "B"}, {"correct_answer", "A"}};
            return CannedReply{200, QJsonObject{{"success", true},
                                                {"review", QJsonObject{{"to_review_list", QJsonArray{item}},
                                                                       {"total_incorrect", 1}}}}};
        });
        m_storage.values = {{"access_token", "acc"}, {"refresh_token", "ref"}};
        ApiClient::Config config;
        config.baseUrl = m_server->baseUrl();
        config.storage = &m_storage;
        ApiClient::configureForTesting(config);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QString failure;
        m_window = openAppWindow(*m_engine, m_server->baseUrl(), failure, AppStart::RoutedOn);
        QVERIFY2(m_window, qPrintable(failure));
    }
    void cleanupTestCase()
    {
        finishedsession::setFixture(std::nullopt);
        PracticeNotifier::instance()->reset();
        m_engine.reset();
    }

    void sameTextOnBothScreens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "{base}" stands for the API's address
        QTest::newRow("plain text") << "If x<y and y>z" << "plain:If x<y and y>z";
        QTest::newRow("https picture") << "<p><img src=\"https://cdn.example.ng/a.png\"></p>"
                                       << "<p><img src=\"https://cdn.example.ng/a.png\"></p>";
        QTest::newRow("root-relative picture") << "<p>See <img src=\"/img/q1.png\"></p>"
                                               << "<p>See <img src=\"{base}/img/q1.png\"></p>";
        QTest::newRow("root-relative picture, single quotes") << "<p>See <img src='/img/q1.png'></p>"
                                                              << "<p>See <img src=\"{base}/img/q1.png\"></p>";
        QTest::newRow("markdown picture") << "Graph: ![g](/img/g.png)"
                                          << "Graph: <img src=\"{base}/img/g.png\" alt=\"g\" style=\"max-width:100%;height:auto;display:block;margin:8px 0;\"/>";
        QTest::newRow("file picture, single quotes") << "<p>A <img src='file:///C:/secret.png'> B</p>" << "<p>A  B</p>";
        QTest::newRow("share picture") << "<p>A <img src='\\\\host\\share\\x.png'> B</p>" << "<p>A  B</p>";
        QTest::newRow("share as a file address") << "<p>A <img src=\"file://host/share/x.png\"> B</p>" << "<p>A  B</p>";
        QTest::newRow("markdown share picture") << "![map](\\\\host\\share\\m.png) here" << "map here";
        QTest::newRow("table background") << "<table background='file://host/s/b.png'><tr><td>1</td></tr></table>"
                                          << "<table><tr><td>1</td></tr></table>";
        QTest::newRow("style sheet import") << "<p>a</p><style>@import \"file://host/s/c.css\";</style>" << "<p>a</p>";
        QTest::newRow("style sheet picture") << "<style>p{background-image:url(file://host/s/d.png)}</style><p>a</p>"
                                             << "<p>a</p>";
        // Written so that no pattern sees it, but Qt's parser would load it: shown as plain text.
        QTest::newRow("CSS escape") << "<p style=\"background-image:u\\rl(file://host/s/e.png)\">a</p>"
                                    << "plain:<p style=\"background-image:u\\rl(file://host/s/e.png)\">a</p>";
        QTest::newRow("space before the tag name") << "<p>a < img src=\"file://host/s/f.png\"></p>"
                                                   << "plain:<p>a < img src=\"file://host/s/f.png\"></p>";
    }
    void sameTextOnBothScreens()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString base = m_server->baseUrl().toString();
        while (base.endsWith(u'/'))
            base.chop(1);
        expected.replace(u"{base}"_s, base);
        m_text = text;

        // The practice screen: the question and an option.
        PracticeNotifier::instance()->reset();
        m_server->sessionId = u"S%1"_s.arg(++m_sessions);
        QVERIFY(await(PracticeNotifier::instance()->startPractice(u"untimed"_s, std::nullopt, "government", "English", 2021)));
        QVERIFY(appRouter().go(u"/home"_s));
        appRouter().push(u"/practice"_s);
        // The first practice screen of the run is built from scratch: slow on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(screensSettled(m_window) && find(u"option_A"_s), 20000);
        QCOMPARE(shown(find(u"questionText"_s)), expected);
        QCOMPARE(shown(find(u"option_A"_s)->findChild<QObject *>(u"optionText"_s)), expected);

        // The review screen: the question and the explanation of a missed item.
        PracticeNotifier::instance()->reset();
        finishedsession::setFixture(finishedsession::Snapshot{PracticeResults{}, false, std::nullopt});
        QVERIFY(appRouter().go(u"/practice/review"_s));
        QTRY_VERIFY(screensSettled(m_window) && find(u"reviewCard_0"_s));
        QObject *card = find(u"reviewCard_0"_s);
        QCOMPARE(shown(card->findChild<QObject *>(u"questionText"_s)), expected);
        QCOMPARE(shown(card->findChild<QObject *>(u"explanationText"_s)), expected);
    }
};

TUVEK_QML_TEST_MAIN(QuestionTextScreensTest)
#include "tst_question_text_screens.moc"
