#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

// The outbox's stored text, read and written as JSON text of its own: records an operation does not touch
// are kept as the slices they were read from, so their bytes and order stay as stored; every string written
// reads back equal (control characters, lone surrogates and U+FEFF are escaped).
namespace tuvek::outboxtext {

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

// The stored object, scanned into its records. Empty for an empty or damaged text (the next write
// replaces it).
StoredOutbox readStoredOutbox(const QString &text);

// {"session_id":…,"question_id":…,"answer":…,"client_answered_at":…}
QString recordText(const QString &sessionId, qint64 questionId, const QString &answer,
                   const QString &clientAnsweredAt);

// The whole object, its records in order.
QString outboxText(const StoredOutbox &outbox);

// A UTF-16 code unit as a JSON \u escape.
void appendEscape(QString &out, char16_t unit);

} // namespace tuvek::outboxtext
