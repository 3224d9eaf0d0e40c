/*
 * Turns image references found in question texts into absolute addresses. Each markdown or img-tag
 * address found by the regular expressions passes through absoluteImageUrl, and duplicates of the
 * absolute form are dropped.
 */
#include "core/QuestionImages.h"


#include <QRegularExpression>

namespace tuvek {

using namespace Qt::StringLiterals;

std::optional<QString> absoluteImageUrl(const QString &address, const QUrl &apiBase)
{
    const QString a = address.trimmed();
    if (a.isEmpty() || a.startsWith(u"data:"_s))
        return std::nullopt;
    if (a.startsWith(u"http://"_s) || a.startsWith(u"https://"_s))
        return a;
    if (a.startsWith(u'/')) {
        QString base = apiBase.toString();
        // Every trailing slash is removed, so a base ending ".../api/" and the path "/img/q1.png"
        // join as ".../api/img/q1.png" with a single slash.
        while (base.endsWith(u'/'))
            base.chop(1);
        return base + a;
    }
    return std::nullopt;
}

QStringList extractQuestionImageUrls(const QList<std::optional<QString>> &texts, const QUrl &apiBase)
{
    // The address is captured up to the first ")", so an address containing ")" is cut short
    // there.
    static const QRegularExpression markdownImage(uR"(!\[[^\]]*\]\(([^)]+)\))"_s);
    // Only quoted src values match; src may follow other attributes, and case is ignored.
    static const QRegularExpression htmlImage(uR"(<img\b[^>]*?\bsrc\s*=\s*["']([^"']+)["'])"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QSet<QString> seen;
    // Deduplicates on the absolute form, so "/img/a.png" and the same address written with the
    // base in front count once.
    auto add = [&](const QString &address) {
        const std::optional<QString> url = absoluteImageUrl(address, apiBase);
        if (url && !seen.contains(*url)) {
            seen.insert(*url);
            out.append(*url);
        }
    };
    for (const std::optional<QString> &text : texts) {
        if (!text || text->isEmpty())
            continue;
        // Cheap pre-checks: most question texts hold no image at all.
        if (text->contains(u"!["_s)) {
            for (auto it = markdownImage.globalMatch(*text); it.hasNext();)
                add(it.next().captured(1));
        }
        if (text->contains(u"img"_s, Qt::CaseInsensitive)) {
            for (auto it = htmlImage.globalMatch(*text); it.hasNext();)
                add(it.next().captured(1));
        }
    }
    return out;
}

} // namespace tuvek
