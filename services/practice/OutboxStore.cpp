/*
 * Keeps the practice outbox's unsent answers and the candidate's saved positions in a preferences
 * store as two JSON texts, with answers keyed by session and question. Each operation reads the
 * stored text afresh through outboxtext, changes the scanned entries and writes the whole text
 * back through write(). Lookups use the values decoded from each record's own slice, while the
 * entries decide what is written and in what order. Positions live in a separate object;
 * removeForSession and pruneStale clear both records and matching positions.
 */
#include "services/practice/OutboxStore.h"

#include "services/practice/OutboxText.h"

#include "core/Preferences.h"
#include "models/Decode.h"
#include "services/practice/PracticeOutbox.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace tuvek {

using namespace Qt::StringLiterals;

using outboxtext::StoredOutbox;

namespace {

// An absent key is read as an empty text, which readStoredOutbox turns into an empty outbox.
StoredOutbox readOutbox(const Preferences &preferences)
{
    return outboxtext::readStoredOutbox(preferences.getString(PracticeOutbox::storageKey).value_or(QString()));
}

// A record counts for a session only when it is an object whose session_id is a string equal to
// the id; a numeric or missing id never matches.
bool belongsTo(const QJsonValue &record, const QString &sessionId)
{
    if (!record.isObject())
        return false;
    const QJsonValue id = record.toObject().value("session_id"_L1);
    return id.isString() && id.toString() == sessionId;
}

} // namespace

OutboxStore::OutboxStore(Preferences &preferences, Writer writer)
    : m_preferences(preferences)
    , m_writer(std::move(writer))
{
}

// Every change goes through here, so an injected Writer sees each new text; with none, the text is
// stored under the outbox key.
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
    // One record per session and question: a second answer to the same question replaces the
    // earlier record where it stands, keeping its place in the order.
    const QString key = PracticeOutbox::recordKey(sessionId, questionId);
    outbox.putFresh(key, outboxtext::recordText(sessionId, questionId, answer, clientAnsweredAt));
    write(outboxtext::outboxText(outbox));
    return clientAnsweredAt;
}

// Decodes records from the values map rather than the reader's object, then orders them by answer
// time compared as text; the stable sort keeps stored order among equal times.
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
        // An integral number keeps its exact value; a fractional one is truncated toward zero by
        // the conversion, so 7.9 becomes 7.
        r.questionId = decode::isInteger(questionId) ? questionId.toInteger()
                                                     : qint64(questionId.toDouble());
        // When textOf yields none, the field becomes an empty string and the record is still
        // returned.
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

// Removes only records whose stored client_answered_at still equals the given one, so a question
// answered again after the list was read keeps its newer record.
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
    // Nothing matched, so no write happens and the stored text stays as it was.
    if (same.isEmpty())
        return;
    outbox.entries.removeIf([&](const StoredOutbox::Entry &e) { return same.contains(e.key); });
    write(outboxtext::outboxText(outbox));
}

// Drops every record of the session and its saved position; the outbox text is written even when
// no record was removed.
void OutboxStore::removeForSession(const QString &sessionId)
{
    Preferences &preferences = m_preferences;
    StoredOutbox outbox = readOutbox(preferences);
    outbox.entries.removeIf([&](const StoredOutbox::Entry &e) {
        return belongsTo(outbox.values.value(e.key), sessionId);
    });
    write(outboxtext::outboxText(outbox));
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
    // Copied into a hash so positions can be removed by predicate and replaced by key.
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
    // Rewritten only when the count changed, so a call that drops nothing leaves the stored text
    // untouched.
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
    // An invalid time means the current local time.
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    const QDateTime cutoff = now.addSecs(-PracticeOutbox::staleAfterSeconds);
    // Answer times written by this client have fixed widths, so their text order is their time order:
    // they are compared as texts with the cut-off in the same form; other forms are parsed.
    const QString cutoffText = PracticeOutbox::formatAnswerTime(cutoff);
    // Canonical form is 26 characters matching the template, where each '0' stands for any digit
    // and every other character must match exactly.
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
        // For a canonical time whose date and time of day both parse, the text comparison decides;
        // a time failing either check falls through to parseAnswerTime.
        if (isCanonical(*at) && QDate::fromString(at->left(10), Qt::ISODate).isValid()
            && QTime::fromString(at->mid(11, 8), Qt::ISODate).isValid())
            return *at < cutoffText;
        // A time that does not parse keeps its record, as do records that are not objects or have
        // no textual time.
        const QDateTime t = PracticeOutbox::parseAnswerTime(*at);
        return t.isValid() && t < cutoff;
    });
    if (outbox.entries.size() < before)
        write(outboxtext::outboxText(outbox));
    // Positions are pruned by their saved_at against the same cut-off; one whose saved_at gives an
    // invalid time is kept.
    dropPositions([&](const QString &, const QJsonValue &saved) {
        const QDateTime t = PracticeOutbox::parseAnswerTime(decode::textOf(saved.toObject().value("saved_at"_L1)).value_or(QString()));
        return t.isValid() && t < cutoff;
    });
}

} // namespace tuvek
