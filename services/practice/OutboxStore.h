#pragma once

#include "models/practice/PracticeWire.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace tuvek {

class Preferences;

// The outbox's operations on the stored text, one call each, synchronous: read the stored object,
// change it, write it back (only where said so). Records it does not touch are copied as text slices,
// so their bytes and order stay as stored; new records are written with their keys in the order
// "session_id", "question_id", "answer", "client_answered_at". A damaged stored value reads as empty and
// is replaced by the next write. Write failures (PreferencesException) propagate; the stored text is
// then unchanged. Runs on the outbox's worker thread (PracticeOutbox), one call at a time.
class OutboxStore
{
public:
    // Writes the outbox's new text; the default puts it under "practice_outbox_v1" in the store.
    using Writer = std::function<void(Preferences &preferences, const QString &text)>;

    explicit OutboxStore(Preferences &preferences, Writer writer = {});

    // Always writes; returns `clientAnsweredAt`.
    QString enqueue(const QString &clientAnsweredAt, const QString &answer, qint64 questionId,
                    const QString &sessionId);
    QList<OutboxRecord> forSession(const QString &sessionId) const;
    int countForSession(const QString &sessionId) const;
    // Removes each record still carrying its answer time; writes only when something was removed.
    void removeIfSame(const QList<OutboxRecord> &records);
    // Always writes.
    void removeForSession(const QString &sessionId);
    // Writes only when something was removed.
    void pruneStale(QDateTime now);

private:
    void write(const QString &text);

    Preferences &m_preferences;
    Writer m_writer;
};

} // namespace tuvek
