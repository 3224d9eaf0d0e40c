#include "services/practice/OutboxStore.h"

#include "core/Preferences.h"
#include "models/Decode.h"
#include "services/practice/PracticeOutbox.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

namespace {

// The stored object, with its records in stored order. Each record is kept as its JSON text, so that
// records an operation does not touch are written back exactly as they were read.
struct StoredOutbox {
    struct Entry {
        QString key;
        QStringView raw;   // the record's JSON text: a slice of `text` or of `fresh`
        QString fresh;     // the text of a record written by this operation
    };
    QString text;          // the stored value as read
    QList<Entry> entries;
    QHash<QString, qsizetype> index; // key -> position in entries, valid until an entry is removed
    // The same records decoded, by key, from their own slices. Never looked up in the reader's object:
    // Qt 6.4 misses keys of an object read from JSON text once a key holds a lone surrogate.
    QHash<QString, QJsonValue> values;
    QJsonObject object;    // the reader's object, walked only should the scan go wrong

    qsizetype indexOf(const QString &key) const { return index.value(key, -1); }

    // The entry under key; a new one at the end when there is none.
    Entry &slot(const QString &key)
    {
        const qsizetype existing = indexOf(key);
        if (existing >= 0)
            return entries[existing];
        index.insert(key, entries.size());
        Entry &e = entries.emplace_back();
        e.key = key;
        return e;
    }

    void put(const QString &key, QStringView raw) { slot(key).raw = raw; }

    void putFresh(const QString &key, QString raw)
    {
        Entry &e = slot(key);
        e.fresh = std::move(raw);
        e.raw = e.fresh;
    }
};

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

void appendEscape(QString &out, char16_t unit)
{
    out.append(u"\\u");
    out.append(QString::number(unit, 16).rightJustified(4, u'0'));
}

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

// {"session_id":…,"question_id":…,"answer":…,"client_answered_at":…}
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

StoredOutbox readOutbox(const Preferences &preferences)
{
    StoredOutbox out;
    const std::optional<QString> text = preferences.getString(PracticeOutbox::storageKey);
    if (!text || text->isEmpty())
        return out;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(OutboxStore::jsonBytes(*text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return out; // damaged: reads as empty, the next write replaces it
    // The reader says the text is valid; the members and their values come from the scan, so no lookup
    // goes through the reader's object.
    out.object = doc.object();
    out.text = *text;
    MemberScanner(out.text).scan(out);
    if (!decodeSlices(out)) {
        qWarning("[Outbox] The stored outbox was not scanned as read; its records are written anew.");
        rebuildFromValues(out);
    }
    return out;
}


bool belongsTo(const QJsonValue &record, const QString &sessionId)
{
    if (!record.isObject())
        return false;
    const QJsonValue id = record.toObject().value("session_id"_L1);
    return id.isString() && id.toString() == sessionId;
}

} // namespace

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
                appendEscape(out, c);
        } else {
            out.append(QChar(c));
        }
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return out.toUtf8();
}

OutboxStore::OutboxStore(Preferences &preferences, Writer writer)
    : m_preferences(preferences)
    , m_writer(std::move(writer))
{
}

void OutboxStore::write(const QString &text)
{
    if (m_writer)
        m_writer(m_preferences, text);
    else
        m_preferences.setString(PracticeOutbox::storageKey, text);
}

QString OutboxStore::enqueue(const QString &clientAnsweredAt, const QString &answer, qint64 questionId,
                             const QString &sessionId)
{
    Preferences &preferences = m_preferences;
    StoredOutbox outbox = readOutbox(preferences);
    const QString key = PracticeOutbox::recordKey(sessionId, questionId);
    outbox.putFresh(key, recordText(sessionId, questionId, answer, clientAnsweredAt));
    write(outboxText(outbox));
    return clientAnsweredAt;
}

QList<OutboxRecord> OutboxStore::forSession(const QString &sessionId) const
{
    const StoredOutbox outbox = readOutbox(m_preferences);
    QList<OutboxRecord> records;
    for (const auto &entry : outbox.entries) {
        const QJsonValue value = outbox.values.value(entry.key);
        if (!belongsTo(value, sessionId))
            continue;
        const QJsonObject o = value.toObject();
        const QJsonValue questionId = o.value("question_id"_L1);
        if (!questionId.isDouble())
            continue; // a record without a usable question cannot be sent
        OutboxRecord r;
        r.sessionId = sessionId;
        r.questionId = decode::isInteger(questionId) ? questionId.toInteger()
                                                     : qint64(questionId.toDouble());
        r.answer = decode::textOf(o.value("answer"_L1)).value_or(QString());
        r.clientAnsweredAt = decode::textOf(o.value("client_answered_at"_L1)).value_or(QString());
        records.append(std::move(r));
    }
    std::stable_sort(records.begin(), records.end(), [](const OutboxRecord &a, const OutboxRecord &b) {
        return a.clientAnsweredAt < b.clientAnsweredAt;
    });
    return records;
}

int OutboxStore::countForSession(const QString &sessionId) const
{
    return int(forSession(sessionId).size());
}

void OutboxStore::removeIfSame(const QList<OutboxRecord> &records)
{
    Preferences &preferences = m_preferences;
    StoredOutbox outbox = readOutbox(preferences);
    QSet<QString> same;
    for (const OutboxRecord &r : std::as_const(records)) {
        const QString key = PracticeOutbox::recordKey(r.sessionId, r.questionId);
        const QJsonValue value = outbox.values.value(key);
        if (!value.isObject())
            continue;
        const QJsonValue at = value.toObject().value("client_answered_at"_L1);
        if (at.isString() && at.toString() == r.clientAnsweredAt)
            same.insert(key);
    }
    if (same.isEmpty())
        return;
    outbox.entries.removeIf([&](const StoredOutbox::Entry &e) { return same.contains(e.key); });
    write(outboxText(outbox));
}

void OutboxStore::removeForSession(const QString &sessionId)
{
    Preferences &preferences = m_preferences;
    StoredOutbox outbox = readOutbox(preferences);
    outbox.entries.removeIf([&](const StoredOutbox::Entry &e) {
        return belongsTo(outbox.values.value(e.key), sessionId);
    });
    write(outboxText(outbox));
    dropPositions([&](const QString &id, const QJsonValue &) { return id == sessionId; });
}

QJsonObject OutboxStore::readPositions() const
{
    const std::optional<QString> text = m_preferences.getString(PracticeOutbox::positionKey);
    if (!text || text->isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonBytes(*text));
    return doc.isObject() ? doc.object() : QJsonObject(); // damaged: read as none, replaced by the next save
}

void OutboxStore::writePositions(const QJsonObject &positions)
{
    // Qt's writer leaves U+FEFF as it is, which its reader drops at the start of a string; in JSON text it
    // can only stand inside a string, where its escape reads back as itself.
    QString text = QString::fromUtf8(QJsonDocument(positions).toJson(QJsonDocument::Compact));
    text.replace(QChar(0xfeff), QStringLiteral("\\ufeff"));
    m_preferences.setString(PracticeOutbox::positionKey, text);
}

// Session id -> saved position, walked out of the reader's object (see StoredOutbox::values).
static QHash<QString, QJsonValue> positionsByKey(const QJsonObject &positions)
{
    QHash<QString, QJsonValue> out;
    for (auto it = positions.constBegin(); it != positions.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

static QJsonObject positionsObject(const QHash<QString, QJsonValue> &positions)
{
    QJsonObject out;
    for (auto it = positions.constBegin(); it != positions.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void OutboxStore::dropPositions(const std::function<bool(const QString &, const QJsonValue &)> &drop)
{
    QHash<QString, QJsonValue> positions = positionsByKey(readPositions());
    const qsizetype before = positions.size();
    positions.removeIf([&](const auto &it) { return drop(it.key(), it.value()); });
    if (positions.size() != before)
        writePositions(positionsObject(positions));
}

void OutboxStore::savePosition(const QString &sessionId, const SavedPosition &saved)
{
    QHash<QString, QJsonValue> positions = positionsByKey(readPositions());
    positions.insert(sessionId, saved.toJson());
    writePositions(positionsObject(positions));
}

std::optional<SavedPosition> OutboxStore::positionFor(const QString &sessionId) const
{
    return SavedPosition::fromJson(positionsByKey(readPositions()).value(sessionId));
}

void OutboxStore::pruneStale(QDateTime now)
{
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    const QDateTime cutoff = now.addSecs(-PracticeOutbox::staleAfterSeconds);
    // Answer times written by this client have fixed widths, so their text order is their time order:
    // they are compared as texts with the cut-off in the same form; other forms are parsed.
    const QString cutoffText = PracticeOutbox::formatAnswerTime(cutoff);
    auto isCanonical = [](const QString &t) {
        if (t.size() != 26)
            return false;
        for (qsizetype i = 0; i < 26; ++i) {
            const char16_t c = t[i].unicode();
            const char16_t want = u"0000-00-00T00:00:00.000000"[i];
            if (want == u'0' ? (c < u'0' || c > u'9') : c != want)
                return false;
        }
        return true;
    };
    Preferences &preferences = m_preferences;
    StoredOutbox outbox = readOutbox(preferences);
    const qsizetype before = outbox.entries.size();
    outbox.entries.removeIf([&](const StoredOutbox::Entry &e) {
        const QJsonValue value = outbox.values.value(e.key);
        if (!value.isObject())
            return false;
        const std::optional<QString> at = decode::textOf(value.toObject().value("client_answered_at"_L1));
        if (!at)
            return false;
        if (isCanonical(*at) && QDate::fromString(at->left(10), Qt::ISODate).isValid()
            && QTime::fromString(at->mid(11, 8), Qt::ISODate).isValid())
            return *at < cutoffText;
        const QDateTime t = PracticeOutbox::parseAnswerTime(*at);
        return t.isValid() && t < cutoff;
    });
    if (outbox.entries.size() < before)
        write(outboxText(outbox));
    dropPositions([&](const QString &, const QJsonValue &saved) {
        const QDateTime t = PracticeOutbox::parseAnswerTime(decode::textOf(saved.toObject().value("saved_at"_L1)).value_or(QString()));
        return t.isValid() && t < cutoff;
    });
}

} // namespace tuvek
