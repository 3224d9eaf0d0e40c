/*
 * Caches the natural pixel size of question pictures, keyed by address, and uses it to lay out
 * question text. A size is learned from the bytes of a data: address or of a network reply, then
 * announced by `learned`. richQuestionText asks for each picture it cannot size yet, so a caller
 * can lay the text out again once the signal arrives. m_asked stops repeated requests: expect()
 * marks addresses without fetching them, fetchFailed() unmarks one so the next ask retries it, and
 * clear() forgets both sizes and marks.
 */
#include "features/practice/widgets/QuestionImageSizes.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <cmath>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

QByteArray dataPictureBytes(const QString &address)
{
    // The payload follows the first comma. It is Base64 when the header says so and
    // percent-encoded otherwise. With no comma the bytes are empty, and learn() then finds no
    // size.
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0)
        return {};
    const QByteArray payload = address.mid(comma + 1).toLatin1();
    if (address.left(comma).contains(u";base64"_s, Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return QByteArray::fromPercentEncoding(payload);
}

} // namespace

QuestionImageSizes &QuestionImageSizes::instance()
{
    // Allocated once and never deleted, so the object lasts for the whole process.
    static QuestionImageSizes *sizes = new QuestionImageSizes;
    return *sizes;
}

void QuestionImageSizes::setNetwork(QNetworkAccessManager *network)
{
    m_network = network;
}

std::optional<QSize> QuestionImageSizes::size(const QString &address) const
{
    const auto it = m_sizes.constFind(address);
    return it == m_sizes.constEnd() ? std::nullopt : std::optional<QSize>(*it);
}

void QuestionImageSizes::learn(const QString &address, const QByteArray &bytes)
{
    if (m_sizes.contains(address))
        return;
    // QImageReader reads the size from the bytes through a buffer. A size that is invalid or empty
    // is not cached and not announced.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return;
    m_sizes.insert(address, size);
    Q_EMIT learned(address);
}

void QuestionImageSizes::ask(const QString &address)
{
    // Known or already-requested addresses cause no second request.
    if (m_sizes.contains(address) || m_asked.contains(address))
        return;
    m_asked.insert(address);
    // Learned from the event loop, never inside the caller's own preparation of a text.
    if (address.startsWith(u"data:"_s, Qt::CaseInsensitive)) {
        // Queued, so `learned` is never emitted while richQuestionText is still building the
        // caller's text.
        QMetaObject::invokeMethod(this, [this, address] { learn(address, dataPictureBytes(address)); },
                                  Qt::QueuedConnection);
        return;
    }
    // Without a network manager no request is made, and the address stays marked until clear().
    if (!m_network)
        return;
    QNetworkRequest request{QUrl(address)};
    // PreferCache lets a cached copy of the picture answer without a new download.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        // The reply is deleted later because this handler runs inside the reply's own signal.
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            learn(address, reply->readAll());
        else
            fetchFailed(address);  // asked again on the next showing
    });
}

// A marked address makes ask() return at once, so no fetch is started for it here.
void QuestionImageSizes::expect(const QStringList &addresses)
{
    for (const QString &address : addresses)
        m_asked.insert(address);
}

void QuestionImageSizes::fetchFailed(const QString &address)
{
    m_asked.remove(address);
}

void QuestionImageSizes::clear()
{
    m_sizes.clear();
    m_asked.clear();
}

// Builds a QTextDocument from the text and sizes every picture against maxWidth. Pictures at least
// half that width go on a line of their own. Line spacing is then set per paragraph, and the HTML
// is returned without the body's default style.
QString richQuestionText(const QString &text, bool html, qreal maxWidth, qreal lineGap, QuestionImageSizes &sizes)
{
    QTextDocument doc;
    if (html)
        doc.setHtml(text);
    else
        doc.setPlainText(text);

    // The pictures, gathered first: changing a format can merge or split fragments.
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }

    // Fitted to the width; the wide ones go to a paragraph of their own (last first, so the positions
    // before them stay valid).
    QList<int> ownParagraph;
    for (Picture &p : pictures) {
        QTextImageFormat &image = p.format;
        // A width or height attribute counts only when it is positive.
        const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth) && image.width() > 0;
        const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight) && image.height() > 0;
        const std::optional<QSize> natural = sizes.size(image.name());
        // A size is asked for only when it is unknown and the attributes do not give both
        // dimensions.
        if (!natural && !(hasWidth && hasHeight))
            sizes.ask(image.name());
        std::optional<qreal> width = hasWidth ? std::optional<qreal>(image.width()) : std::nullopt;
        std::optional<qreal> height = hasHeight ? std::optional<qreal>(image.height()) : std::nullopt;
        if (natural) {
            // A missing side follows the natural aspect ratio. For example, a 400×200 picture with
            // width 300 gets height 150, and one with no attributes takes 400×200.
            const qreal aspect = qreal(natural->height()) / natural->width();
            if (width && !height)
                height = *width * aspect;
            else if (!width && height)
                width = *height / aspect;
            else if (!width && !height) {
                width = qreal(natural->width());
                height = qreal(natural->height());
            }
        }
        // Pictures left without any width, or any width limit, keep their format as is.
        if (maxWidth <= 0 || !width)
            continue;
        // For example, width 900 and height 450 with maxWidth 600.7 become 600 wide and
        // round(450·600/900) = 300 high.
        if (*width > maxWidth) {
            const qreal limit = std::floor(maxWidth);
            image.setWidth(limit);
            if (height)
                image.setHeight(std::round(*height * limit / *width));
            else
                image.clearProperty(QTextFormat::ImageHeight);
            width = limit;
            // The new format is written over the picture's own characters only.
            QTextCursor cursor(&doc);
            cursor.setPosition(p.position);
            cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
        // Every character position of a wide picture is recorded. The positions come from before
        // any paragraph break is inserted.
        if (*width >= maxWidth / 2) {
            for (int i = 0; i < p.length; ++i)
                ownParagraph.append(p.position + i);
        }
    }
    // Walking back to front keeps the earlier recorded positions valid, since each inserted break
    // lies after them. The break after the picture is inserted before the break in front of it.
    for (auto it = ownParagraph.crbegin(); it != ownParagraph.crend(); ++it) {
        QTextCursor cursor(&doc);
        cursor.setPosition(*it + 1);
        // No break is inserted where the picture already sits at a paragraph edge, so no empty
        // paragraphs appear.
        if (!cursor.atBlockEnd())
            cursor.insertBlock();
        cursor.setPosition(*it);
        if (!cursor.atBlockStart())
            cursor.insertBlock();
    }

    // Lines 1.5 high: half a line between the lines of text; a line with a picture at its own height.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        bool picture = false;
        for (auto it = b.begin(); !it.atEnd() && !picture; ++it)
            picture = it.fragment().charFormat().isImageFormat();
        QTextBlockFormat format = b.blockFormat();
        // A paragraph with a picture keeps single line height, so the picture sets its own height.
        // Text paragraphs get lineGap of extra distance between lines.
        if (picture)
            format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        else
            format.setLineHeight(lineGap, QTextBlockFormat::LineDistanceHeight);
        QTextCursor(b).setBlockFormat(format);
    }

    // The view's own font and colour apply: the document's default font is not written.
    QString out = doc.toHtml();
    // Only a body tag that carries a style attribute is rewritten.
    static const QRegularExpression bodyStyle(uR"(<body style="[^"]*">)"_s);
    out.replace(bodyStyle, u"<body>"_s);
    return out;
}

} // namespace tuvek
