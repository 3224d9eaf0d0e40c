// The review screen: every status, answer and explanation rule as one table, the guest key, the empty
// review, the failure texts and "Try again".
#include "ResultsFixture.h"

#include "features/results/ReviewBackend.h"
#include "providers/results/FinishedSession.h"
#include "shell/AppRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>
#include "support/QmlErrorGate.h"

using namespace tuvek;
using namespace tuvek::test;
using namespace Qt::StringLiterals;

namespace {
// Tests the review screen and ReviewBackend::cardOf against canned replies. Each test stores a
// reply for the review endpoint with f->reply, stores a snapshot with empty results and an
// optional guest key, then opens the route and waits until loading ends. cardOf is checked
// directly as a table of status, answer and explanation rules. The screen tests then read the
// banner, the cards, the empty and error states, the query sent and the retry flow. kReview is the
// endpoint path that replies are stored under and that sent requests are looked up by.
const QString kReview = u"/app/v1/practice/review"_s;

// A null argument leaves its key out, while an empty string adds the key with an empty value. The
// rows "missed without answer" and "answer absent" rely on this difference. The explanation
// defaults to null, so it is left out.
QJsonObject item(const QString &status, const QString &answer, const QString &explanation = {})
{
    QJsonObject o{{"subject", "Physics"}, {"question_text", "What is <b>work</b>?"}, {"correct_answer", "B"}};
    if (!status.isNull())
        o.insert("status", status);
    if (!answer.isNull())
        o.insert("user_answer", answer);
    if (!explanation.isNull())
        o.insert("explanation", explanation);
    return o;
}
// Wraps the items in the success envelope. The totals default to 1 and 1 and are set apart from
// the list length.
QJsonObject reviewReply(const QJsonArray &items, int incorrect = 1, int unanswered = 1)
{
    return QJsonObject{{"success", true},
                       {"review", QJsonObject{{"to_review_list", items},
                                              {"total_incorrect", incorrect},
                                              {"total_unanswered", unanswered}}}};
}
} // namespace

class ReviewScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ResultsFixture> f;

    QVariant backend(const char *property) const { return f->property(u"reviewBackend"_s, property); }
    void openReview(bool guest = false, std::optional<QString> key = std::nullopt)
    {
        // The results are empty, since the review screen reads only the guest flag and the key
        // from the snapshot.
        finishedsession::setFixture(finishedsession::Snapshot{PracticeResults{}, guest, key});
        QVERIFY(f->open(u"/practice/review"_s));
        // The route opens before the reply arrives, so this waits until loading ends.
        QTRY_VERIFY(!backend("loading").toBool());
    }

private Q_SLOTS:
    void initTestCase()
    {
        f = std::make_unique<ResultsFixture>();
        QVERIFY(f->window());
    }
    void cleanupTestCase()
    {
        finishedsession::setFixture(std::nullopt);
        f.reset();
    }

    void cardRules_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("explained");
        QTest::newRow("missed with answer") << item("missed", "C", "Work is force times distance.") << "Missed" << "C" << true;
        // The status is matched without regard to case and anywhere inside the text. The row has
        // no explanation, so nothing is explained.
        QTest::newRow("missed in capitals, inside a text") << item("Answer MISSED here", "D") << "Missed" << "D" << false;
        QTest::newRow("missed without answer") << item("missed", "") << "Missed" << "Not answered" << false;
        QTest::newRow("missed, answer absent") << item("missed", QString()) << "Missed" << "Not answered" << false;
        // Any status other than missed, including none at all, is labelled Unanswered and shows
        // "Not answered", even when an answer was sent.
        QTest::newRow("unanswered with an answer") << item("unanswered", "A") << "Unanswered" << "Not answered" << false;
        QTest::newRow("other status") << item("wrong", "A") << "Unanswered" << "Not answered" << false;
        QTest::newRow("no status") << item(QString(), "A") << "Unanswered" << "Not answered" << false;
        // Only the exact placeholder text with its full stop is hidden. Without the full stop it
        // counts as a real explanation and is shown.
        QTest::newRow("placeholder explanation") << item("missed", "A", "No explanation available.") << "Missed" << "A" << false;
        QTest::newRow("placeholder with a dot less") << item("missed", "A", "No explanation available") << "Missed" << "A" << true;
        QTest::newRow("empty explanation") << item("missed", "A", "") << "Missed" << "A" << false;
    }
    void cardRules()
    {
        QFETCH(QJsonObject, input);
        const QVariantMap card = ReviewBackend::cardOf(input);
        QTEST(card.value("statusLabel").toString(), "label");
        QTEST(card.value("shownAnswer").toString(), "shown");
        QTEST(card.value("showExplanation").toBool(), "explained");
        // The missed flag always agrees with the label, so QML can branch on either.
        QCOMPARE(card.value("missed").toBool(), card.value("statusLabel").toString() == "Missed"_L1);
        QCOMPARE(card.value("correctAnswer").toString(), u"B"_s);
    }

    void listsBannerAndCards()
    {
        f->reply(kReview, reviewReply({item("missed", "C", "Because."), item("unanswered", "")}, 4, 2));
        openReview();
        // The banner quotes the reply's totals (4 and 2), not the two items in the list.
        QCOMPARE(f->property(u"reviewBannerText"_s, "text").toString(), u"4 missed • 2 unanswered"_s);
        QTRY_VERIFY(f->find(u"reviewCard_1"_s));
        QObject *first = f->find(u"reviewCard_0"_s);
        QCOMPARE(first->findChild<QObject *>(u"statusLabel"_s)->property("text").toString(), u"Missed"_s);
        QVERIFY(first->findChild<QObject *>(u"explanationBox"_s)->property("visible").toBool());
        QObject *second = f->find(u"reviewCard_1"_s);
        QCOMPARE(second->findChild<QObject *>(u"statusLabel"_s)->property("text").toString(), u"Unanswered"_s);
        QVERIFY(!second->findChild<QObject *>(u"explanationBox"_s)->property("visible").toBool());
        // Without a guest key no demo_session parameter is sent.
        QVERIFY(!f->requestsTo(kReview).last().encodedQuery.contains(u"demo_session"_s));
    }

    void guestKeySentAndHomeIsWelcome()
    {
        f->reply(kReview, reviewReply({item("missed", "C")}));
        openReview(true, u"guest-key-1"_s);
        // The guest key is sent as the only query parameter, demo_session.
        QCOMPARE(f->requestsTo(kReview).last().encodedQuery, u"demo_session=guest-key-1"_s);
        f->click(u"homeButton"_s);
        QTRY_COMPARE(appRouter().location(), u"/welcome"_s);
    }

    void emptyListIsNothingToReview()
    {
        // An empty list counts as empty even when total_incorrect is 3. A review object with no
        // list at all, in the second reply, counts as empty too.
        f->reply(kReview, reviewReply({}, 3, 0));
        openReview();
        QVERIFY(backend("empty").toBool());
        QVERIFY(f->property(u"nothingToReview"_s, "visible").toBool());
        QVERIFY(!f->property(u"reviewList"_s, "visible").toBool());
        f->reply(kReview, QJsonObject{{"success", true}, {"review", QJsonObject{}}});
        openReview();
        QVERIFY(backend("empty").toBool());
    }

    void failures_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        // A refusal's own message becomes the sentence. Without one, or with success but no
        // review, the generic sentence is used and there is no detail.
        QTest::newRow("refusal with message") << QJsonObject{{"success", false}, {"message", "Session not finished."}} << 200
                                              << "Session not finished." << "";
        QTest::newRow("refusal without message") << QJsonObject{{"success", false}} << 200 << "Could not load the review." << "";
        QTest::newRow("success without review") << QJsonObject{{"success", true}} << 200 << "Could not load the review." << "";
        // For HTTP errors the sentence is the generic line followed by the server's message, or by
        // the busy text for 503. The detail shows the ApiException text, with code http_503 when
        // the body gives none.
        QTest::newRow("server error") << QJsonObject{{"success", false}, {"detail", QJsonObject{{"error", "boom"}, {"message", "Broken."}}}}
                                      << 500 << "Could not load the review.\nBroken." << "ApiException(boom, Broken.)";
        QTest::newRow("service busy") << QJsonObject{{"success", false}} << 503
                                      << "Could not load the review.\nThe service is busy right now. Please try again in a moment."
                                      << "ApiException(http_503, Service temporarily unavailable.)";
    }
    void failures()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        f->reply(kReview, reply, status);
        openReview();
        QTEST(f->property(u"reviewErrorText"_s, "sentence").toString(), "text");
        QVERIFY(f->property(u"reviewError"_s, "visible").toBool());
        // The technical text is beneath, for support, when there is one.
        QObject *detailView = f->find(u"reviewErrorText"_s)->findChild<QObject *>(u"failureDetail"_s);
        QFETCH(QString, detail);
        QCOMPARE(detailView->property("text").toString(), detail);
        // The detail view is hidden exactly when its text is empty.
        QCOMPARE(detailView->property("visible").toBool(), !detail.isEmpty());
    }

    void tryAgainShowsIndicatorThenOutcome()
    {
        f->reply(kReview, QJsonObject{{"success", false}, {"message", "Later."}});
        openReview();
        QCOMPARE(f->property(u"reviewErrorText"_s, "sentence").toString(), u"Later."_s);

        f->reply(kReview, reviewReply({item("missed", "A")}));
        f->click(u"tryAgainButton"_s);
        // Checked without polling: pressing Try again sets loading and shows the indicator
        // straight away, in place of the error.
        QVERIFY(backend("loading").toBool());
        QVERIFY(f->property(u"reviewLoading"_s, "visible").toBool());
        QVERIFY(!f->property(u"reviewError"_s, "visible").toBool());
        QTRY_VERIFY(!backend("loading").toBool());
        QVERIFY(f->property(u"reviewList"_s, "visible").toBool());

        f->reply(kReview, QJsonObject{{"success", false}, {"message", "Again later."}});
        // Calling load directly behaves like the button: the indicator shows, then the new refusal
        // replaces the list.
        QMetaObject::invokeMethod(f->find(u"reviewBackend"_s), "load");
        QVERIFY(f->property(u"reviewLoading"_s, "visible").toBool());
        QTRY_VERIFY(!backend("loading").toBool());
        QCOMPARE(f->property(u"reviewErrorText"_s, "sentence").toString(), u"Again later."_s);
    }
};

TUVEK_QML_TEST_MAIN(ReviewScreenTest)
#include "tst_review_screen.moc"
