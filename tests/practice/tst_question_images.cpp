// Image addresses in question texts and the per-session image queue.
#include "core/QuestionImages.h"
#include "providers/practice/QuestionImageQueue.h"

#include <QTest>

using namespace tuvek;

namespace {
const QUrl kBase(u"https://api.example.ng/"_qs);
}

class TestQuestionImages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void absolute_data();
    void absolute();
    void extract_data();
    void extract();
    void queue();
};

void TestQuestionImages::absolute_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected"); // empty: none
    QTest::newRow("root relative") << u"/media/q1.png"_qs << u"https://api.example.ng/media/q1.png"_qs;
    QTest::newRow("spaces trimmed") << u"  /media/q1.png \n"_qs << u"https://api.example.ng/media/q1.png"_qs;
    QTest::newRow("https kept") << u"https://cdn.x/a.png"_qs << u"https://cdn.x/a.png"_qs;
    QTest::newRow("http kept") << u"http://cdn.x/a.png"_qs << u"http://cdn.x/a.png"_qs;
    QTest::newRow("relative ignored") << u"images/q1.png"_qs << QString();
    QTest::newRow("data ignored") << u"data:image/png;base64,AAAA"_qs << QString();
    QTest::newRow("blank") << u"   "_qs << QString();
    // A leading "//" is not read as a host: it is appended to the base like any root path, giving
    // a double slash.
    QTest::newRow("protocol relative kept as root path") << u"//cdn.x/a.png"_qs << u"https://api.example.ng//cdn.x/a.png"_qs;
}

void TestQuestionImages::absolute()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    // value_or turns "no address" into an empty string, so rows with an empty expected value
    // assert that nothing is returned.
    QCOMPARE(absoluteImageUrl(address, kBase).value_or(QString()), expected);
}

void TestQuestionImages::extract_data()
{
    QTest::addColumn<QList<std::optional<QString>>>("texts");
    QTest::addColumn<QStringList>("expected");
    using Texts = QList<std::optional<QString>>;
    QTest::newRow("markdown and html of one image")
        << Texts{u"See ![fig](/m/a.png) and <img src=\"/m/a.png\">"_qs}
        << QStringList{u"https://api.example.ng/m/a.png"_qs};
    QTest::newRow("upper-case tag")
        << Texts{u"<IMG class=x SRC = '/m/b.png' />"_qs} << QStringList{u"https://api.example.ng/m/b.png"_qs};
    // Only the exact ![alt](address) form counts: a bang without brackets, or a space between "]"
    // and "(", is not matched. An empty alt is allowed.
    QTest::newRow("markdown only as written") << Texts{u"!(/m/c.png) ![x] (/m/d.png) ![](/m/e.png)"_qs}
                                              << QStringList{u"https://api.example.ng/m/e.png"_qs};
    // Within one text, markdown images are listed before HTML ones, whatever their positions in
    // the text.
    QTest::newRow("markdown before html within a text")
        << Texts{u"<img src=\"https://x/1.png\"> ![a](https://x/2.png)"_qs}
        << QStringList{u"https://x/2.png"_qs, u"https://x/1.png"_qs};
    // Absent and empty texts add nothing. The order follows the texts, and an address repeated
    // later keeps only its first place.
    QTest::newRow("order across texts, nones skipped")
        << Texts{std::nullopt, u""_qs, u"![a](/2.png)"_qs, u"<img alt='x' src='/1.png'>"_qs, u"![b](/2.png)"_qs}
        << QStringList{u"https://api.example.ng/2.png"_qs, u"https://api.example.ng/1.png"_qs};
    QTest::newRow("ignored addresses")
        << Texts{u"![a](images/q.png) <img src=\"data:image/png;base64,AA\"> <img src=''>"_qs} << QStringList();
    // The tag must be named exactly img (in any case) and must carry a src attribute.
    QTest::newRow("not an img tag") << Texts{u"<image src=\"/b.png\"> <imgx src=\"/c.png\"> <img alt=\"/d.png\">"_qs}
                                    << QStringList();
}

void TestQuestionImages::extract()
{
    QFETCH(QList<std::optional<QString>>, texts);
    QFETCH(QStringList, expected);
    QCOMPARE(extractQuestionImageUrls(texts, kBase), expected);
}

void TestQuestionImages::queue()
{
    PackQuestion q1;
    q1.id = 1;
    q1.questionText = u"![q](/q1.png)"_qs;
    q1.options = {{u"A"_qs, u"<img src='/a1.png'>"_qs}, {u"B"_qs, u"plain"_qs}};
    q1.explanation = u"![e](/e1.png)"_qs;
    PackQuestion q2;
    q2.id = 2;
    q2.questionText = u"![q](/q1.png) ![q2](/q2.png)"_qs;

    QuestionImageQueue queue;
    QVERIFY(!queue.hasNewImages());
    queue.queuePack({q1}, kBase);
    QVERIFY(queue.hasNewImages());
    // Addresses come in the order question text, options, explanation; the "plain" option adds
    // none.
    QCOMPARE(queue.takeNewImageUrls(), (QStringList{u"https://api.example.ng/q1.png"_qs, u"https://api.example.ng/a1.png"_qs,
                                                    u"https://api.example.ng/e1.png"_qs}));
    QVERIFY(!queue.hasNewImages());
    // Taking the addresses empties the pending list until another pack adds new ones.
    QVERIFY(queue.takeNewImageUrls().isEmpty());

    // A second pack repeating a handed-out address adds only the new one.
    queue.queuePack({q2}, kBase);
    // Every address in this pack is already known, so it adds nothing; q2.png is new only from the
    // previous call.
    queue.queuePack({q1, q2}, kBase);
    QCOMPARE(queue.takeNewImageUrls(), QStringList{u"https://api.example.ng/q2.png"_qs});

    // A new session starts afresh.
    queue.clear();
    queue.queuePack({q2}, kBase);
    // After clear, both of q2's addresses count as new again.
    QCOMPARE(queue.takeNewImageUrls().size(), 2);
}

QTEST_GUILESS_MAIN(TestQuestionImages)
#include "tst_question_images.moc"
