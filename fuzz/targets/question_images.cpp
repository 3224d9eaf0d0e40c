// Fuzz target: image addresses in question, option and explanation texts. The input is split on NUL bytes
// into texts; an empty part stands for a missing text.
#include "FuzzInput.h"

#include "core/QuestionImages.h"

#include <QList>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUrl base(QStringLiteral("https://api.example.ng/"));
    QList<std::optional<QString>> texts;
    for (const QByteArray &part : tuvek::fuzz::bytes(data, size).split('\0'))
        texts.append(part.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(part)));
    for (const QString &url : tuvek::extractQuestionImageUrls(texts, base)) {
        if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
            __builtin_trap(); // only web addresses may come out
    }
    for (const auto &text : texts) {
        if (text)
            (void)tuvek::absoluteImageUrl(*text, base);
    }
    return 0;
}
