#pragma once

#include "models/practice/PracticeWire.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace tuvek {

class Preferences;

// The outbox's operations on the stored text, one call each, synchronous: read the stored object,
// change it, write it back (only where said so). Records it does not touch are copied as text slices,
// so their bytes and order stay as stored (were the slices ever to disagree with what the JSON reader
// found, the records are written anew from the decoded values); new records are written with their keys in the order
// "session_id", "question_id", "answer", "client_answered_at"; every string reads back equal (lone
// surrogates and control characters are escaped). A byte-order mark or white space before the stored
// object is allowed, as the JSON reader allows it. A damaged stored value reads as empty and
// is replaced by the next write. Write failures (PreferencesException) propagate; the stored text is
// then unchanged. Runs on the outbox's worker thread (PracticeOutbox), one call at a time.
class OutboxStore
{
public:
    // Writes the outbox's new text; the default puts it under "practice_outbox_v1" in the store.
    using Writer = std::function<void(Preferences &preferences, const QString &text)>;

    explicit OutboxStore(Preferences &preferences, Writer writer = {});

    // The stored text as UTF-8 for the JSON reader. UTF-16 surrogates without their partner (which a
    // stored text may hold: the preferences store keeps any string) become \u escapes, so they read back
    // as the same code units instead of "?"; any other text converts as usual.
    static QByteArray jsonBytes(QStringView text);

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

    // The candidate's place in a session, under "practice_position_v1" (one object: session id ->
    // SavedPosition). Always writes.
    void savePosition(const QString &sessionId, const SavedPosition &saved);
    std::optional<SavedPosition> positionFor(const QString &sessionId) const;

private:
    void write(const QString &text);
    QJsonObject readPositions() const;
    void writePositions(const QJsonObject &positions);
    // Removes the positions `drop` selects; writes only when one was removed.
    void dropPositions(const std::function<bool(const QString &sessionId, const QJsonValue &saved)> &drop);

    Preferences &m_preferences;
    Writer m_writer;
};

} // namespace tuvek
