// Fuzz target: question, option, explanation and review texts prepared for rich text. The input is one
// server text, taken both as it reaches the practice screen's question views and as it reaches a review
// card (inside a review reply, decoded as the review screen decodes it): both must give the same
// prepared text. Whatever the text, Qt's rich text then loads nothing but http(s) and inline data
// pictures while it is laid out and painted: no file, share or resource address, no style sheet.
#include "FuzzInput.h"

#include "features/practice/widgets/QuestionText.h"
#include "features/results/ReviewItems.h"
#include "models/practice/PracticeResponse.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTextDocument>

namespace {

// Records every resource rich text asks for, and loads none.
class RecordingDocument : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        const QString address = name.toString();
        const QString scheme = name.scheme().toLower();
        const bool loadable = type == QTextDocument::ImageResource
            && (((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !name.host().isEmpty())
                || address.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive));
        if (!loadable)
            __builtin_trap();
        return {};
    }
};

void render(const QString &html)
{
    RecordingDocument document;
    document.setHtml(html);
    document.setTextWidth(320);
    (void)document.documentLayout()->documentSize();
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    document.drawContents(&painter, QRectF(0, 0, 64, 64));
}

// The text as a review card gets it: one missed item of a review reply, decoded by the review screen's
// decoders, whose question and explanation the card hands to the same preparation.
QStringList reviewTexts(const QString &text)
{
    const QJsonObject item{{QStringLiteral("status"), QStringLiteral("missed")},
                           {QStringLiteral("question_text"), text},
                           {QStringLiteral("explanation"), text}};
    const QJsonObject reply{{QStringLiteral("success"), true},
                            {QStringLiteral("review"), QJsonObject{{QStringLiteral("to_review_list"), QJsonArray{item}}}}};
    const tuvek::PracticeResponse response = tuvek::PracticeResponse::fromJson(reply);
    const QVariantMap card = tuvek::reviewCardOf(response.review->value(QLatin1String("to_review_list")).toArray().at(0).toObject());
    return {card.value(QStringLiteral("questionText")).toString(), card.value(QStringLiteral("explanation")).toString()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Rich text lays out with fonts: a GUI application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUrl base(QStringLiteral("https://api.example.ng/"));
    const QString text = QString::fromUtf8(tuvek::fuzz::bytes(data, size));
    const tuvek::PreparedText prepared = tuvek::prepareQuestionText(text, base);
    for (const QString &reviewed : reviewTexts(text)) {
        if (!(tuvek::prepareQuestionText(reviewed, base) == prepared))
            __builtin_trap(); // the review shows the text otherwise than the practice screen
    }
    if (prepared.html)
        render(prepared.text);
    return 0;
}
