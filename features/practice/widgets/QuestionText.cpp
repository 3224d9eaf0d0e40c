#include "features/practice/widgets/QuestionText.h"

#include "core/AppSettings.h"
#include "core/QuestionImages.h"
#include "features/practice/widgets/QuestionImageSizes.h"

#include <QQmlEngine>

#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFormat>
#include <QVariantMap>

#include <optional>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression &markdownImage()
{
    static const QRegularExpression re(uR"(!\[([^\]]*)\]\(([^)]+)\))"_s);
    return re;
}

// A tag of an HTML element the question texts use. "x<y and y>z" is text, not a tag named "y".
const QRegularExpression &htmlTag()
{
    static const QRegularExpression re(
        uR"(</?(?:p|br|b|i|u|s|em|strong|sub|sup|small|big|span|div|font|img|table|thead|tbody|tfoot|tr|td|th|caption|ul|ol|li|h[1-6]|hr|pre|code|blockquote|center|a)(?:\s[^<>]*)?/?>)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &htmlImageTag()
{
    static const QRegularExpression re(uR"(<img\b[^>]*>)"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &srcAttribute()
{
    static const QRegularExpression re(uR"(\bsrc\s*=\s*(["'])([^"']*)\1)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &srcName()
{
    static const QRegularExpression re(uR"(\bsrc\s*=)"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Any opening tag; the images its attributes could still name (a table's background, a CSS url()) are
// taken out below.
const QRegularExpression &openingTag()
{
    static const QRegularExpression re(uR"(<[A-Za-z][^<>]*>)"_s);
    return re;
}

// Style sheets of the text's own: rich text imports them, and the pictures they name, from any address.
const QRegularExpression &styleSheet()
{
    static const QRegularExpression re(uR"(<\s*style\b.*?(?:<\s*/\s*style\s*>|\z)|<\s*link\b[^>]*>?)"_s,
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

const QRegularExpression &backgroundAttribute()
{
    static const QRegularExpression re(uR"(\s*\bbackground\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]*))"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &cssUrl()
{
    static const QRegularExpression re(uR"(\burl\s*\([^)>"']*\)?)"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

// `text` with every match of `re` replaced by what `replacement` makes of it.
template<typename Replacement>
QString replaceEach(const QString &text, const QRegularExpression &re, Replacement replacement)
{
    QString out;
    qsizetype from = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart(0) - from);
        out += replacement(m);
        from = m.capturedEnd(0);
    }
    out += text.mid(from);
    return out;
}

// The service's own tags without background pictures: rich text would load them from any address.
QString withoutBackgrounds(const QString &html)
{
    return replaceEach(html, openingTag(), [](const QRegularExpressionMatch &m) {
        QString tag = m.captured(0);
        tag.remove(backgroundAttribute());
        tag.replace(cssUrl(), u"none"_s);
        return tag;
    });
}

// A value for a quoted attribute of a tag made here. "=" and "(" are written as character references too,
// so that no value (an address with "?src=1" or "url(", alternative text "src=x") reads as another
// attribute or a CSS picture to the checks below; the rich-text parser turns them back.
QString attributeValue(const QString &value)
{
    QString out = value.toHtmlEscaped();
    out.replace(u'=', u"&#61;"_s);
    out.replace(u'(', u"&#40;"_s);
    return out;
}

// Plain text as HTML: escaped, line breaks kept.
QString escapedText(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\n', u"<br/>"_s);
    return out;
}

const QRegularExpression &characterReference()
{
    static const QRegularExpression re(uR"(&(?:#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6})|(amp|lt|gt|quot|apos));)"_s);
    return re;
}

// An attribute value as the rich-text parser reads it: character references ("&amp;", "&#61;") replaced.
QString decodedAttributeValue(const QString &value)
{
    if (!value.contains(u'&'))
        return value;
    return replaceEach(value, characterReference(), [](const QRegularExpressionMatch &m) -> QString {
        bool ok = false;
        const uint code = m.hasCaptured(1) ? m.captured(1).toUInt(&ok, 10)
                          : m.hasCaptured(2) ? m.captured(2).toUInt(&ok, 16) : 0;
        if (ok)
            return code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code)
                       ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1) : QString();
        const QString name = m.captured(3);
        return name == u"amp"_s ? u"&"_s : name == u"lt"_s ? u"<"_s : name == u"gt"_s ? u">"_s
             : name == u"quot"_s ? u"\""_s : u"'"_s;
    });
}

// An <img> tag of the service's own HTML with its address made loadable, or nothing.
QString checkedImageTag(const QString &tag, const QUrl &apiBase)
{
    const QRegularExpressionMatch src = srcAttribute().match(tag);
    // A second address (rich text takes the last one) or one without quotes is not checked: no picture.
    if (!src.hasMatch() || tag.count(srcName()) != 1)
        return {};
    // The address is checked as the parser will read it, and written back escaped once.
    const QString address = loadableImageAddress(decodedAttributeValue(src.captured(2)), apiBase);
    if (address.isEmpty())
        return {};
    QString out = tag;
    out.replace(src.capturedStart(0), src.capturedLength(0),
                u"src=\""_s + attributeValue(address) + u'"');
    return out;
}

// Every <img> tag with its address made loadable; tags without a loadable address are dropped.
QString checkedImages(const QString &html, const QUrl &apiBase)
{
    if (!html.contains(u"<img"_s, Qt::CaseInsensitive))
        return html;
    return replaceEach(html, htmlImageTag(),
                       [&apiBase](const QRegularExpressionMatch &m) { return checkedImageTag(m.captured(0), apiBase); });
}

// The service's HTML with only loadable pictures, no backgrounds and no style sheets. Taking something out can join what
// was around it into a new tag ("<im<img>g src=...>"), so the passes repeat until nothing changes; text
// that keeps changing is not shown as HTML at all.
std::optional<QString> safeHtml(QString html, const QUrl &apiBase)
{
    for (int pass = 0; pass < 8; ++pass) {
        QString next = html;
        next.remove(styleSheet());
        next = checkedImages(withoutBackgrounds(next), apiBase);
        if (next == html)
            return html;
        html = next;
    }
    return std::nullopt;
}

// Rich text as Qt's own parser reads it, with nothing loaded: every style sheet it would import and every
// picture its formats would load (images, backgrounds of any element).
class ResourceProbe : public QTextDocument
{
public:
    bool importsStyleSheet = false;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource)
            importsStyleSheet = true;
        Q_UNUSED(name);
        return {};
    }
};

bool isLoadablePicture(const QString &name)
{
    const QString scheme = QUrl(name).scheme().toLower();
    return ((scheme == u"https"_s || scheme == u"http"_s) && !QUrl(name).host().isEmpty())
        || name.startsWith(u"data:image/"_s, Qt::CaseInsensitive);
}

// The last word on prepared HTML: whatever the checks above missed (a tag Qt reads where they see text, a
// CSS escape, a style sheet), Qt's parser must find no picture but http(s) and inline ones, no background
// picture and no style sheet to import.
bool loadsOnlyLoadablePictures(const QString &html)
{
    ResourceProbe probe;
    probe.setHtml(html);
    if (probe.importsStyleSheet)
        return false;
    const QList<QTextFormat> formats = probe.allFormats();
    for (const QTextFormat &format : formats) {
        if (format.hasProperty(QTextFormat::BackgroundImageUrl))
            return false;
        if (format.isImageFormat() && !isLoadablePicture(format.toImageFormat().name()))
            return false;
    }
    return true;
}

} // namespace

QString loadableImageAddress(const QString &address, const QUrl &apiBase)
{
    const QString a = address.trimmed();
    if (a.startsWith(u"data:image/"_s, Qt::CaseInsensitive))
        return a;
    // Protocol-relative addresses ("//host/x") would resolve against the app's own resources.
    if (a.startsWith(u"//"_s))
        return {};
    return absoluteImageUrl(a, apiBase).value_or(QString());
}

PreparedText prepareQuestionText(const QString &text, const QUrl &apiBase)
{
    if (text.trimmed().isEmpty())
        return {};
    const bool ownHtml = htmlTag().match(text).hasMatch();
    const bool hasMarkdownImage = text.contains(u"!["_s) && markdownImage().match(text).hasMatch();
    if (!ownHtml && !hasMarkdownImage)
        return {text, false};

    QString out;
    qsizetype last = 0;
    auto appendText = [&](qsizetype from, qsizetype to) {
        const QString part = text.mid(from, to - from);
        out += ownHtml ? part : escapedText(part);
    };
    for (auto it = markdownImage().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        appendText(last, m.capturedStart(0));
        last = m.capturedEnd(0);
        const QString alt = m.captured(1);
        const QString address = loadableImageAddress(m.captured(2), apiBase);
        if (address.isEmpty()) {
            out += alt.toHtmlEscaped();
            continue;
        }
        out += u"<img src=\""_s + attributeValue(address) + u"\" alt=\""_s + attributeValue(alt)
            + u"\" style=\"max-width:100%;height:auto;display:block;margin:8px 0;\"/>"_s;
    }
    appendText(last, text.size());

    if (ownHtml) {
        const std::optional<QString> safe = safeHtml(out, apiBase);
        if (!safe)
            return {text, false};
        out = *safe;
    }
    if (!loadsOnlyLoadablePictures(out))
        return {text, false};
    // Escaped text is HTML even when every image was dropped.
    return {out, true};
}

QuestionText::QuestionText()
{
    connect(&QuestionImageSizes::instance(), &QuestionImageSizes::learned, this, [this] {
        ++m_imageSizes;
        Q_EMIT imageSizesChanged();
    });
}

QuestionText *QuestionText::create(QQmlEngine *engine, QJSEngine *)
{
    if (engine)
        QuestionImageSizes::instance().setNetwork(engine->networkAccessManager());
    return new QuestionText;
}

QVariantMap QuestionText::prepare(const QString &text, qreal maxWidth, int, qreal lineGap) const
{
    const PreparedText p = prepareQuestionText(text, AppSettings::instance().apiBase);
    const QString rich = p.text.isEmpty()
        ? QString() : richQuestionText(p.text, p.html, maxWidth, lineGap, QuestionImageSizes::instance());
    return {{u"text"_s, p.text}, {u"html"_s, p.html}, {u"rich"_s, rich}};
}

} // namespace tuvek
