// Fuzz target: the outbox as stored (any text under "practice_outbox_v1"). Reading never crashes, and
// writing keeps every record it does not touch: after an answer is enqueued the stored object is the old
// one (empty when it was damaged) plus that record, and after its acknowledgement the old one without it.
#include "FuzzInput.h"

#include "core/Preferences.h"
#include "services/practice/OutboxStore.h"
#include "services/practice/PracticeOutbox.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

QJsonObject storedObject(const tuvek::Preferences &prefs)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(prefs.getString(tuvek::PracticeOutbox::storageKey).value_or(QString()).toUtf8());
    if (!doc.isObject())
        __builtin_trap(); // the outbox must always write back a JSON object
    return doc.object();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Qt::StringLiterals;
    // In memory where the system has a RAM folder: every write is flushed to disk.
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/tuvek-fuzz-XXXXXX"_s
                                                          : QDir::tempPath() + u"/tuvek-fuzz-XXXXXX"_s);
    const QString path = dir.filePath(u"preferences.json"_s);
    QFile::remove(path);
    tuvek::Preferences prefs(path);
    const QString text = QString::fromUtf8(tuvek::fuzz::bytes(data, size));
    prefs.setString(tuvek::PracticeOutbox::storageKey, text);
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject before = doc.isObject() ? doc.object() : QJsonObject();

    tuvek::OutboxStore store(prefs);
    (void)store.forSession(u"S"_s);
    (void)store.countForSession(u"S"_s);

    const QString at = u"2026-12-15T05:37:06.123000"_s;
    store.enqueue(at, u"B"_s, 7, u"S"_s);
    QJsonObject expected = before;
    expected.insert(u"S|7"_s, QJsonObject{{u"session_id"_s, u"S"_s}, {u"question_id"_s, 7},
                                          {u"answer"_s, u"B"_s}, {u"client_answered_at"_s, at}});
    if (storedObject(prefs) != expected)
        __builtin_trap(); // a record that was not touched changed or went missing

    bool found = false;
    for (const tuvek::OutboxRecord &r : store.forSession(u"S"_s))
        found = found || (r.questionId == 7 && r.answer == u"B"_s && r.clientAnsweredAt == at);
    if (!found)
        __builtin_trap();

    tuvek::OutboxRecord sent;
    sent.sessionId = u"S"_s;
    sent.questionId = 7;
    sent.answer = u"B"_s;
    sent.clientAnsweredAt = at;
    store.removeIfSame({sent});
    expected.remove(u"S|7"_s);
    if (storedObject(prefs) != expected)
        __builtin_trap();

    store.pruneStale(QDateTime(QDate(2026, 12, 20), QTime(0, 0)));
    store.removeForSession(u"S"_s);
    return 0;
}
