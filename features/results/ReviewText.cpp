/*
 * Converts question text to display HTML in two passes. If any tag-like markup appears, the text
 * is treated as HTML: script, style, iframe and object blocks and on* attributes are stripped, and
 * img src values are made absolute. Markdown images are then turned into img tags in both modes.
 * In plain mode the surrounding text is escaped and newlines become breaks.
 */
#include "features/results/ReviewText.h"

#include "core/AppSettings.h"
#include "core/QuestionImages.h"

#include <QRegularExpression>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

QString imageTag(const QString &address, const QString &alt)
{
    // When no absolute URL can be formed, the escaped alt text stands in for the image.
    const std::optional<QString> url = absoluteImageUrl(address, AppSettings::instance().apiBase);
    if (!url)
        return alt.toHtmlEscaped();
    return u"<img src=\"%1\" alt=\"%2\">"_s.arg(url->toHtmlEscaped(), alt.toHtmlEscaped());
}

} // namespace

QString ReviewText::toRichText(const QString &source)
{
    static const QRegularExpression markdownImage(uR"(!\[([^\]]*)\]\(([^)\s]+)\))"_s);
    static const QRegularExpression looksLikeHtml(uR"(</?[a-zA-Z][a-zA-Z0-9]*(\s[^>]*)?/?>)"_s);
    static const QRegularExpression unsafeBlocks(uR"(<\s*(script|style|iframe|object)\b.*?<\s*/\s*\1\s*>)"_s,
                                                 QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression eventAttributes(uR"(\s+on[a-zA-Z]+\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression htmlImageSrc(uR"((<img\b[^>]*\bsrc\s*=\s*")([^"]+)("))"_s,
                                                 QRegularExpression::CaseInsensitiveOption);

    // A single tag-shaped match, such as "<b>" or "</p>", switches the whole text to HTML mode; a
    // lone "a < b" does not match.
    const bool html = looksLikeHtml.match(source).hasMatch();
    QString text = source;
    if (html) {
        // Whole blocks are removed first, so their contents do not remain as visible text.
        text.remove(unsafeBlocks);
        text.remove(eventAttributes);
        // Root-relative image paths in HTML get the API base.
        QString out;
        qsizetype last = 0;
        // Rebuilds the text from the pieces between matches. Only the captured src value is
        // replaced, and a src with no absolute form is kept as written.
        for (auto it = htmlImageSrc.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const std::optional<QString> url = absoluteImageUrl(m.captured(2), AppSettings::instance().apiBase);
            out += text.mid(last, m.capturedStart(2) - last) + (url ? *url : m.captured(2));
            last = m.capturedEnd(2);
        }
        text = out + text.mid(last);
    }

    QString out;
    qsizetype last = 0;
    // In plain mode only the text between images is escaped, so the generated img tags survive as
    // markup.
    for (auto it = markdownImage.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString before = text.mid(last, m.capturedStart() - last);
        out += html ? before : before.toHtmlEscaped();
        out += imageTag(m.captured(2), m.captured(1));
        last = m.capturedEnd();
    }
    const QString rest = text.mid(last);
    out += html ? rest : rest.toHtmlEscaped();
    // Only plain text needs br tags; in HTML mode the markup already controls the line breaks.
    if (!html)
        out.replace(u'\n', u"<br>"_s);
    return out;
}

} // namespace tuvek
