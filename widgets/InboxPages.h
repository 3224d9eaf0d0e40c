#pragma once

#include "models/inbox/Inbox.h"

#include <QVariantList>

#include <optional>

namespace tuvek {

// The loaded pages of an inbox screen, shared by the candidate's and the marketer's messages: the
// messages, the cursor of the next older page and the seen mark read at load time (messages above it are
// shown as new).
class InboxPages
{
public:
    // One map per message: `id`, `title`, `message`, `sentAtText`, `isNew`.
    QVariantList items() const;
    bool isEmpty() const { return m_items.isEmpty(); }
    bool hasMore() const { return m_nextBeforeId.has_value(); }
    std::optional<qint64> nextBeforeId() const { return m_nextBeforeId; }
    // The newest loaded message, none while the list is empty.
    std::optional<qint64> newestId() const;

    void setLastSeenId(qint64 id) { m_lastSeenId = id; }
    // The first page replaces the list; an older one is added below it.
    void replace(InboxPage page);
    void append(const InboxPage &page);

private:
    QList<InboxItem> m_items;
    std::optional<qint64> m_nextBeforeId;
    qint64 m_lastSeenId = 0;
};

} // namespace tuvek
