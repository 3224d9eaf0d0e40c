#pragma once

#include "services/inbox/InboxServiceBase.h"

namespace tuvek {

class ApiClient;

// The candidate's messages: pages of the inbox, the newest message the candidate has seen (kept in the
// preferences store as "inbox_last_seen_id") and the number of unseen messages on the first page, which
// the message bells show. One per process.
class InboxService : public InboxServiceBase
{
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)

public:
    static constexpr int pageSize = 30;
    static constexpr const char *lastSeenKey = "inbox_last_seen_id";

    // Created on first use; lives as long as the process.
    static InboxService *instance();

    // `api` and `preferences` default to the process-wide ones at the time of use.
    explicit InboxService(ApiClient *api = nullptr, Preferences *preferences = nullptr,
                          QObject *parent = nullptr);

    // GET "/app/v1/notifications/inbox" with limit 30 and, for older pages, before_id. ApiException and
    // DecodeError pass through.
    QCoro::Task<InboxPage> fetch(std::optional<qint64> beforeId = std::nullopt) override;

    // Forgets the mark and clears the count (run when the candidate signs out).
    void reset();

Q_SIGNALS:
    void unreadCountChanged(int count);

private:
    void _unreadCountChanged(int count) override;
    ApiClient *api() const;

    ApiClient *m_api;
};

} // namespace tuvek
