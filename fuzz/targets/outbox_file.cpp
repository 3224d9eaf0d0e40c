// Fuzz target: the outbox as stored (any text under "practice_outbox_v1"). Reading never crashes, and
// writing keeps every record it does not touch: after an answer is enqueued the stored object is the old
// one (empty when it was damaged) plus that record, and after its acknowledgement the old one without it.
// Each input is tried three ways: as UTF-8 text; with a byte-order mark before it and a session id
// holding a lone high surrogate; and as UTF-16 code units (lone surrogates anywhere in the stored text)
// with a session id holding a lone low surrogate. What the JSON reader accepts is judged on the text
// as the outbox hands it to the reader (OutboxStore::jsonBytes), so a lone surrogate counts as itself.
// Objects are compared as hashes filled by walking them: Qt 6.4 misses keys of an object read from JSON
// text once a key holds a lone surrogate, so its own lookups and comparisons cannot be trusted here.
#include "FuzzInput.h"

#include "core/Preferences.h"
#include "services/practice/OutboxStore.h"
#include "services/practice/PracticeOutbox.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

using Members = QHash<QString, QJsonValue>;

Members members(const QJsonObject &object)
{
    Members out;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

Members storedObject(const tuvek::Preferences &prefs)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        tuvek::OutboxStore::jsonBytes(prefs.getString(tuvek::PracticeOutbox::storageKey).value_or(QString())));
    if (!doc.isObject())
        __builtin_trap(); // the outbox must always write back a JSON object
    return members(doc.object());
}

void check(const QString &path, const QString &text, const QString &sessionId)
{
    using namespace Qt::StringLiterals;
    QFile::remove(path);
    tuvek::Preferences prefs(path);
    prefs.setString(tuvek::PracticeOutbox::storageKey, text);
    const QJsonDocument doc = QJsonDocument::fromJson(tuvek::OutboxStore::jsonBytes(text));
    const Members before = doc.isObject() ? members(doc.object()) : Members();

    tuvek::OutboxStore store(prefs);
    (void)store.forSession(sessionId);
    (void)store.countForSession(sessionId);

    const QString at = u"2026-12-15T05:37:06.123000"_s;
    const QString key = tuvek::PracticeOutbox::recordKey(sessionId, 7);
    store.enqueue(at, u"B"_s, 7, sessionId);
    Members expected = before;
    expected.insert(key, QJsonObject{{u"session_id"_s, sessionId}, {u"question_id"_s, 7},
                                     {u"answer"_s, u"B"_s}, {u"client_answered_at"_s, at}});
    if (storedObject(prefs) != expected)
        __builtin_trap(); // a record that was not touched changed or went missing

    // A restart reads the same: the file holds what the store held.
    tuvek::Preferences again(path);
    if (storedObject(again) != expected)
        __builtin_trap();

    bool found = false;
    for (const tuvek::OutboxRecord &r : tuvek::OutboxStore(again).forSession(sessionId))
        found = found || (r.questionId == 7 && r.answer == u"B"_s && r.clientAnsweredAt == at);
    if (!found)
        __builtin_trap();

    tuvek::OutboxRecord sent;
    sent.sessionId = sessionId;
    sent.questionId = 7;
    sent.answer = u"B"_s;
    sent.clientAnsweredAt = at;
    store.removeIfSame({sent});
    expected.remove(key);
    if (storedObject(prefs) != expected)
        __builtin_trap();

    store.pruneStale(QDateTime(QDate(2026, 12, 20), QTime(0, 0)));
    store.removeForSession(sessionId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Qt::StringLiterals;
    // In memory where the system has a RAM folder: every write is flushed to disk.
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/tuvek-fuzz-XXXXXX"_s
                                                          : QDir::tempPath() + u"/tuvek-fuzz-XXXXXX"_s);
    const QString path = dir.filePath(u"preferences.json"_s);
    const QByteArray bytes = tuvek::fuzz::bytes(data, size);
    const QString utf8 = QString::fromUtf8(bytes);
    const QString utf16 = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);

    check(path, utf8, u"S"_s);
    check(path, QChar(0xfeff) + utf8, u"S"_s + QChar(0xd800));
    check(path, utf16, QChar(0xdc00) + u"|S"_s);
    return 0;
}
