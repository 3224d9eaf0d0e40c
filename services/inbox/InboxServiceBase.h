#pragma once

#include "models/inbox/Inbox.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tuvek {

class Preferences;

// What the candidate's and the marketer's inbox share: the newest message seen, kept in the preferences
// store under a key of each inbox's own, and the number of messages above it on the first page. Each
// inbox fetches its pages in its own way and announces a new count through its own signal.
class InboxServiceBase : public QObject
{
    Q_OBJECT
public:
    // One page, newest first; for older pages, the messages below `beforeId`.
    virtual QCoro::Task<InboxPage> fetch(std::optional<qint64> beforeId = std::nullopt) = 0;

    // The stored mark, 0 when absent or unreadable.
    qint64 lastSeenId() const;
    // Raises the stored mark to `id` (never lowers it) and clears the unread count.
    void markSeen(qint64 id);
    // Counts the first page's messages above the mark. Failures leave the count as it was.
    QCoro::Task<> refreshUnread();

    int unreadCount() const { return m_unreadCount; }

protected:
    // `preferences` left null is the process-wide store, looked up at the time of use.
    InboxServiceBase(QString lastSeenKey, Preferences *preferences, QObject *parent);

    Preferences *preferences() const;
    // Removes the stored mark.
    void _forgetMark();
    // Sets the count and, when it changed, calls `_unreadCountChanged`.
    void _setUnread(int count);
    virtual void _unreadCountChanged(int count) = 0;

private:
    QString m_lastSeenKey;
    Preferences *m_preferences = nullptr;
    int m_unreadCount = 0;
};

} // namespace tuvek
