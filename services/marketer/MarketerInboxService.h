#pragma once

#include "services/inbox/InboxServiceBase.h"

namespace tuvek {

class HttpClient;
class SecureStorage;

// The marketer's messages, separate from the candidate's inbox: pages fetched with the marketer's token,
// the newest message seen ("marketer_inbox_last_seen_id" in the preferences) and the unread count.
// The marker belongs to one marketer ("marketer_inbox_owner_id"): a log-in of another marketer on this
// computer starts from no marker, and the marketer's log-out forgets it.
class MarketerInboxService : public InboxServiceBase
{
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
public:
    static inline const QString kLastSeenKey = QStringLiteral("marketer_inbox_last_seen_id");
    static inline const QString kOwnerKey = QStringLiteral("marketer_inbox_owner_id");
    static inline const QString kNoTokenMessage = QStringLiteral("Please log in as a marketer to view messages.");
    static inline const QString kLoadFailedMessage = QStringLiteral("Could not load messages.");
    static constexpr int kPageSize = 30;

    // Created on first use; lives as long as the process.
    static MarketerInboxService &instance();

    // Collaborators left null are the process-wide ones, looked up at the time of use.
    explicit MarketerInboxService(SecureStorage *storage = nullptr, HttpClient *http = nullptr,
                                  Preferences *preferences = nullptr, QObject *parent = nullptr);

    // One page, newest first. Throws MarketerPortalException without a marketer token, for a refused reply
    // ("Could not load messages.") and for a refused token (the marketer's tokens are removed); transport
    // failures (ApiException) and decoding errors pass through.
    QCoro::Task<InboxPage> fetch(std::optional<qint64> beforeId = std::nullopt) override;

    // After a log-in or registration of marketer `marketerId`: keeps the marker when it is that
    // marketer's, otherwise starts a fresh one for them.
    void adoptOwner(qint64 marketerId);
    // Forgets the marker and its owner and clears the unread count (log-out, or an unknown marketer).
    void forget();

Q_SIGNALS:
    void unreadCountChanged();

private:
    void _unreadCountChanged(int count) override;
    SecureStorage *storage() const;
    HttpClient *http() const;

    SecureStorage *m_storage = nullptr;
    HttpClient *m_http = nullptr;
};

} // namespace tuvek
