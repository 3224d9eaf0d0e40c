#include "services/practice/OutboxText.h"

#include "services/practice/OutboxStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tuvek::outboxtext {

namespace {

// Walks a JSON text that is already known to be a valid object and yields its members in order.
class MemberScanner
{
public:
    explicit MemberScanner(QStringView text) : m_text(text) {}

    // Appends the members of the top-level object; a repeated key keeps its first place and takes
    // its last value (as a JSON reader would).
    void scan(StoredOutbox &out)
    {
        // A byte-order mark and white space may come before the object; nothing else can (the text is
        // valid JSON), so the object starts at the first brace.
        m_pos = m_text.indexOf(u'{');
        if (m_pos < 0)
            return;
        ++m_pos;
        skipSpace();
        if (peek() == u'}')
            return;
        while (m_pos < m_text.size()) {
            skipSpace();
            QString key = readString();
            skipSpace();
            ++m_pos; // ':'
            skipSpace();
            const qsizetype start = m_pos;
            skipValue();
            out.put(key, m_text.mid(start, m_pos - start));
            skipSpace();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            break; // '}'
        }
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos].unicode();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++m_pos;
        }
    }

    QString readString()
    {
        ++m_pos; // opening quote
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                break;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case u'b': out.append(u'\b'); break;
            case u'f': out.append(u'\f'); break;
            case u'n': out.append(u'\n'); break;
            case u'r': out.append(u'\r'); break;
            case u't': out.append(u'\t'); break;
            case u'u':
                out.append(QChar(char16_t(m_text.mid(m_pos, 4).toString().toUShort(nullptr, 16))));
                m_pos += 4;
                break;
            default: out.append(e); break; // '"', '\\', '/'
            }
        }
        return out;
    }

    void skipString()
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return;
            if (c == u'\\')
                ++m_pos;
        }
    }

    void skipValue()
    {
        int depth = 0;
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos].unicode();
            if (c == u'"') {
                skipString();
                if (depth == 0)
                    return;
                continue;
            }
            if (c == u'{' || c == u'[') {
                ++depth;
            } else if (c == u'}' || c == u']') {
                if (depth == 0)
                    return; // end of a scalar that is the last member
                if (--depth == 0) {
                    ++m_pos;
                    return;
                }
            } else if (depth == 0 && (c == u',' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')) {
                return;
            }
            ++m_pos;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};


// A JSON string. Control characters, UTF-16 surrogates without their partner and U+FEFF are escaped
// (\u0001, \ud800, \ufeff): UTF-8 cannot carry a lone surrogate, and Qt's JSON reader drops a U+FEFF at the
// start of a run of a string's text (it decodes the run as a UTF-8 text, whose byte-order mark it drops),
// so only the escapes read back as the same string.
void appendJsonString(QString &out, QStringView s)
{
    out.append(u'"');
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
        case u'"': out.append(u"\\\""); break;
        case u'\\': out.append(u"\\\\"); break;
        case u'\b': out.append(u"\\b"); break;
        case u'\f': out.append(u"\\f"); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'\t': out.append(u"\\t"); break;
        default:
            if (c < 0x20) {
                appendEscape(out, c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
                out.append(s[i]);
                out.append(s[++i]);
            } else if (QChar::isSurrogate(c) || c == 0xfeff) {
                appendEscape(out, c);
            } else {
                out.append(QChar(c));
            }
        }
    }
    out.append(u'"');
}



// The records' own texts, rebuilt from the reader's object (in its key order): used should the scan not
// agree with the reader, so a write never copies a slice it may have cut wrongly.
void rebuildFromValues(StoredOutbox &out)
{
    out.entries.clear();
    out.index.clear();
    out.values.clear();
    for (auto it = out.object.constBegin(); it != out.object.constEnd(); ++it) {
        out.values.insert(it.key(), it.value());
        const QJsonValue v = it.value();
        QString raw;
        if (v.isObject())
            raw = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        else if (v.isArray())
            raw = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        else // a scalar: wrapped in an array to reach the writer, then unwrapped
            raw = QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        out.putFresh(it.key(), raw);
    }
}

// Decodes every scanned member's value from its own slice (all of them in one array, in order). False
// when the slices do not read as one value each: the scan went wrong.
bool decodeSlices(StoredOutbox &out)
{
    QString all;
    all.reserve(out.text.size() + out.entries.size() + 2);
    all.append(u'[');
    for (const auto &e : std::as_const(out.entries)) {
        if (all.size() > 1)
            all.append(u',');
        all.append(e.raw);
    }
    all.append(u']');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(OutboxStore::jsonBytes(all), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != out.entries.size())
        return false;
    const QJsonArray values = doc.array();
    for (qsizetype i = 0; i < out.entries.size(); ++i)
        out.values.insert(out.entries.at(i).key, values.at(i));
    return true;
}

} // namespace

void appendEscape(QString &out, char16_t unit)
{
    out.append(u"\\u");
    out.append(QString::number(unit, 16).rightJustified(4, u'0'));
}

QString recordText(const QString &sessionId, qint64 questionId, const QString &answer,
                   const QString &clientAnsweredAt)
{
    QString out;
    out.reserve(80 + sessionId.size() + answer.size() + clientAnsweredAt.size());
    out.append(u"{\"session_id\":");
    appendJsonString(out, sessionId);
    out.append(u",\"question_id\":");
    out.append(QString::number(questionId));
    out.append(u",\"answer\":");
    appendJsonString(out, answer);
    out.append(u",\"client_answered_at\":");
    appendJsonString(out, clientAnsweredAt);
    out.append(u'}');
    return out;
}

QString outboxText(const StoredOutbox &outbox)
{
    qsizetype size = 2;
    for (const auto &e : outbox.entries)
        size += e.key.size() + e.raw.size() + 4;
    QString out;
    out.reserve(size + 16);
    out.append(u'{');
    bool first = true;
    for (const auto &e : outbox.entries) {
        if (!first)
            out.append(u',');
        first = false;
        appendJsonString(out, e.key);
        out.append(u':');
        out.append(e.raw);
    }
    out.append(u'}');
    return out;
}

StoredOutbox readStoredOutbox(const QString &text)
{
    StoredOutbox out;
    if (text.isEmpty())
        return out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(OutboxStore::jsonBytes(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return out; // damaged: reads as empty, the next write replaces it
    // The reader says the text is valid; the members and their values come from the scan, so no lookup
    // goes through the reader's object.
    out.object = doc.object();
    out.text = text;
    MemberScanner(out.text).scan(out);
    if (!decodeSlices(out)) {
        qWarning("[Outbox] The stored outbox was not scanned as read; its records are written anew.");
        rebuildFromValues(out);
    }
    return out;
}

} // namespace tuvek::outboxtext

namespace tuvek {

QByteArray OutboxStore::jsonBytes(QStringView text)
{
    // Fast path: no surrogate at all, the plain conversion is faithful.
    const bool anySurrogate = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (!anySurrogate)
        return text.toUtf8();
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    qsizetype backslashes = 0; // the run of backslashes just before the current character
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.append(text[i]);
            out.append(text[++i]);
        } else if (QChar::isSurrogate(c)) {
            // Escaped, it reads back as the same code unit. After an escaping backslash it would turn an
            // invalid escape into a valid one, so it stays invalid there, as a plain conversion leaves it.
            if (backslashes % 2 == 1)
                out.append(QChar::ReplacementCharacter);
            else
                outboxtext::appendEscape(out, c);
        } else {
            out.append(QChar(c));
        }
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return out.toUtf8();
}

} // namespace tuvek
