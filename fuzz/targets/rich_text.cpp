// Fuzz target: question, option and explanation texts prepared for the question views. Whatever the
// service sends, every picture left in the result loads from an http(s) or inline data address, and no
// tag keeps a background picture.
#include "FuzzInput.h"

#include "features/practice/widgets/QuestionText.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUrl base(QStringLiteral("https://api.example.ng/"));
    static const QRegularExpression imageTag(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression src(QStringLiteral("\\bsrc\\s*=\\s*\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression srcName(QStringLiteral("\\bsrc\\s*="), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z][^<>]*>"));
    static const QRegularExpression background(QStringLiteral("\\bbackground\\s*=|\\burl\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);

    const tuvek::PreparedText prepared = tuvek::prepareQuestionText(QString::fromUtf8(tuvek::fuzz::bytes(data, size)), base);
    if (!prepared.html)
        return 0; // shown as plain text: nothing in it is loaded
    for (auto it = imageTag.globalMatch(prepared.text); it.hasNext();) {
        const QString image = it.next().captured(0);
        const QRegularExpressionMatch address = src.match(image);
        if (!address.hasMatch() || image.count(srcName) != 1)
            __builtin_trap(); // a picture whose address was not checked
        const QString a = address.captured(1);
        if (!a.startsWith(QLatin1String("https://")) && !a.startsWith(QLatin1String("http://"))
            && !a.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
            __builtin_trap();
    }
    // Tags the text brought with it keep no background picture (escaped text has no tags).
    for (auto it = tag.globalMatch(prepared.text); it.hasNext();) {
        if (background.match(it.next().captured(0)).hasMatch())
            __builtin_trap();
    }
    return 0;
}
