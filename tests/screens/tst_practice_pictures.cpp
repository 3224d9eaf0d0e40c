// Question pictures on the practice screen: every subject's pictures are fetched when its pack arrives,
// so that with the network cut they all show (from memory or the disk cache); and a picture wider than
// the question is drawn at the question's width, keeping its proportions, at 400 px as at full HD, with
// HTML text at the same 1.5 line height as plain text.
#include "PracticeScreenTest.h"

#include "features/practice/ImagePrecache.h"
#include "features/practice/widgets/QuestionImageSizes.h"
#include "support/TestPictures.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

namespace {

// `pack` with its question `index` (0-based) changed by `edit`.
QJsonObject withQuestion(QJsonObject pack, int index, const std::function<void(QJsonObject &)> &edit)
{
    QJsonArray questions = pack.value("questions").toArray();
    QJsonObject q = questions.at(index).toObject();
    edit(q);
    questions.replace(index, q);
    pack.insert("questions", questions);
    return pack;
}

} // namespace

// Four subjects, each with a picture on its second question. All four are fetched while the candidate
// is still on the first question; then, offline, each shows at its own size.
void PracticeScreenTest::picturesOfEverySubjectArriveWithTheirPacks()
{
    m_app.engine->networkAccessManager()->cache()->clear();  // nothing on disk from earlier runs
    QuestionImageSizes::instance().clear();
    const QStringList subjects{"English", "Physics", "Chemistry", "Biology"};
    for (const QString &subject : subjects) {
        const QByteArray picture = pngPicture(300, 220);
        m_server->on("/pic/" + subject + ".png", [picture](const PracticeRequest &) {
            return CannedReply{200, {}, picture, "image/png"};
        });
    }
    auto withPicture = [this](const QString &subject) {
        return withQuestion(m_server->packFor(subject), 1, [&subject](QJsonObject &q) {
            q.insert("question_text", "![The diagram](/pic/" + subject + ".png)\n\nWhat does the diagram show?");
        });
    };
    m_start = [=, this](const PracticeRequest &) { return CannedReply{200, m_server->startReply(withPicture("English"))}; };
    m_pack = [=](const PracticeRequest &r) {
        return CannedReply{200, QJsonObject{{"success", true}, {"pack", withPicture(r.query.queryItemValue("subject"))}}};
    };
    auto restore = qScopeGuard([this] {
        m_start = nullptr;
        m_pack = nullptr;
        m_server->goOnline();
    });
    openSession("timed", 4);
    for (const QString &subject : subjects)
        QTRY_COMPARE_WITH_TIMEOUT(m_server->count("/pic/" + subject + ".png"), 1, 10000);
    QCOMPARE(screenValue("subject").toString(), QStringLiteral("English"));
    QCOMPARE(screenValue("number").toInt(), 1);

    m_server->goOffline();
    for (const QString &subject : subjects) {
        if (subject != screenValue("subject").toString()) {
            key(Qt::Key_J);
            QTRY_COMPARE(focusedName(), QStringLiteral("jumpNumberField"));
            key(Qt::Key_Tab);
            key(Qt::Key_Tab);
            for (int i = 0; i < 4 && focusedName() != "jumpSubject_" + subject; ++i)
                key(Qt::Key_Down);
            QCOMPARE(focusedName(), "jumpSubject_" + subject);
            key(Qt::Key_Return);
            QTRY_COMPARE(screenValue("subject").toString(), subject);
        }
        key(Qt::Key_N);
        QTRY_COMPARE(screenValue("number").toInt(), 2);
        // The picture, not a broken-image mark: the text is at least as tall as the picture.
        auto *text = item("questionText");
        QTRY_VERIFY2(text->property("contentHeight").toReal() >= 220, qPrintable(subject));
    }
    for (const QString &subject : subjects)
        QCOMPARE(m_server->count("/pic/" + subject + ".png"), 1);

    // A later examination in another engine (as after a restart), online: the pictures come from the
    // disk cache, through the loader of the views themselves.
    m_server->goOnline();
    QQmlEngine later;
    installQuestionImageCache(later);
    QStringList sources;
    for (const QString &subject : subjects)
        sources << m_server->baseUrl().toString() + "/pic/" + subject + ".png";
    QQmlComponent image(&later);
    image.setData("import QtQuick\nImage { cache: false }", QUrl());
    std::vector<std::unique_ptr<QObject>> shown;
    for (const QString &source : std::as_const(sources)) {
        shown.emplace_back(image.createWithInitialProperties({{"source", source}}));
        QVERIFY2(shown.back(), qPrintable(image.errorString()));
    }
    for (const auto &picture : shown)
        QTRY_COMPARE(picture->property("status").toInt(), 1 /* Image.Ready */);
    for (const QString &subject : subjects)
        QCOMPARE(m_server->count("/pic/" + subject + ".png"), 1);
}

void PracticeScreenTest::widePictureFitsTheQuestion_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("400 px window") << 400;
    QTest::newRow("full HD") << 1920;
}

// A 900 x 300 diagram on question 2, as markdown; on question 3 as the service's own HTML with its size
// in the tag. Questions 4 and 5 hold the same words as HTML and as plain text.
void PracticeScreenTest::widePictureFitsTheQuestion()
{
    QFETCH(int, width);
    m_window->resize(width, 800);
    QuestionImageSizes::instance().clear();
    const QByteArray picture = pngPicture(900, 300);
    m_server->on("/pic/wide.png", [picture](const PracticeRequest &) {
        return CannedReply{200, {}, picture, "image/png"};
    });
    const QString words = QStringLiteral("Read the passage carefully and answer the question that follows it. ").repeated(6);
    m_server->questionsPerSubject = 5;
    m_start = [=, this](const PracticeRequest &) {
        QJsonObject pack = m_server->packFor("English");
        pack = withQuestion(pack, 1, [](QJsonObject &q) {
            q.insert("question_text", "![A wide diagram](/pic/wide.png)\n\nWhich line is the longest?");
        });
        pack = withQuestion(pack, 2, [](QJsonObject &q) {
            q.insert("question_text", "<p>Study the figure.</p><img src=\"/pic/wide.png\" width=\"900\" height=\"300\"><p>Which is it?</p>");
        });
        pack = withQuestion(pack, 3, [&words](QJsonObject &q) { q.insert("question_text", "<b>Passage.</b> " + words); });
        pack = withQuestion(pack, 4, [&words](QJsonObject &q) { q.insert("question_text", "Passage. " + words); });
        return CannedReply{200, m_server->startReply(pack)};
    };
    auto restore = qScopeGuard([this] {
        m_start = nullptr;
        m_server->questionsPerSubject = 4;
        m_window->resize(480, 800);
    });
    openSession("timed", 1);
    auto *text = item("questionText");
    for (int number = 2; number <= 3; ++number) {
        key(Qt::Key_N);
        QTRY_COMPARE(screenValue("number").toInt(), number);
        const qreal column = text->width();
        QVERIFY(column < 900);
        const qreal expected = 300 * column / 900;
        // Drawn at the column's width, its height in proportion (no cut, no squeeze).
        QTRY_VERIFY2(text->property("contentWidth").toReal() <= column + 1,
                     qPrintable(QString::number(text->property("contentWidth").toReal())));
        QTRY_VERIFY2(text->property("contentHeight").toReal() >= expected,
                     qPrintable(QString::number(text->property("contentHeight").toReal())));
        QVERIFY2(text->property("contentHeight").toReal() < expected + 160,
                 qPrintable(QString("%1 for %2").arg(text->property("contentHeight").toReal()).arg(expected)));
    }
    // HTML and plain text of the same words: the same 1.5 line height.
    key(Qt::Key_N);
    QTRY_COMPARE(screenValue("number").toInt(), 4);
    const qreal html = text->property("contentHeight").toReal();
    key(Qt::Key_N);
    QTRY_COMPARE(screenValue("number").toInt(), 5);
    const qreal plain = text->property("contentHeight").toReal();
    QVERIFY2(qAbs(html - plain) <= 0.1 * plain, qPrintable(QString("html %1, plain %2").arg(html).arg(plain)));
}
