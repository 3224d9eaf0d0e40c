#include "features/marketer/MarketerMessagesBackend.h"

#include "core/ApiException.h"
#include "models/Decode.h"
#include "services/NotificationService.h"
#include "services/marketer/MarketerInboxService.h"
#include "services/marketer/MarketerSession.h"

#include <QPointer>

namespace tuvek {

namespace {

QString loadFailureText(std::exception_ptr failure)
{
    const QString fallback = MarketerInboxService::kLoadFailedMessage;
    try {
        std::rethrow_exception(failure);
    } catch (const MarketerPortalException &e) {
        return e.message();
    } catch (const ApiException &) {
        return fallback;
    } catch (const DecodeError &e) {
        return e.toString();
    } catch (const MessageError &e) {
        return e.message().isEmpty() ? fallback : e.message();
    } catch (...) {
        return fallback;
    }
}

} // namespace

MarketerMessagesBackend::MarketerMessagesBackend(QObject *parent) : QObject(parent) { }

void MarketerMessagesBackend::load()
{
    _load();
}

void MarketerMessagesBackend::loadMore()
{
    if (!m_pages.hasMore() || m_loadingMore)
        return;
    _loadMore();
}

QCoro::Task<> MarketerMessagesBackend::_load()
{
    QPointer<MarketerMessagesBackend> self(this);
    MarketerInboxService &inbox = MarketerInboxService::instance();
    m_loading = m_pages.isEmpty();
    m_errorText.clear();
    Q_EMIT changed();
    try {
        const qint64 seen = inbox.lastSeenId();
        m_pages.setLastSeenId(seen);
        InboxPage page = co_await inbox.fetch();
        if (!self)
            co_return;
        m_pages.replace(std::move(page));
        if (const std::optional<qint64> newest = m_pages.newestId())
            inbox.markSeen(*newest);
    } catch (...) {
        if (!self)
            co_return;
        m_errorText = loadFailureText(std::current_exception());
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> MarketerMessagesBackend::_loadMore()
{
    QPointer<MarketerMessagesBackend> self(this);
    m_loadingMore = true;
    Q_EMIT changed();
    try {
        const std::optional<qint64> before = m_pages.nextBeforeId();
        InboxPage page = co_await MarketerInboxService::instance().fetch(before);
        if (!self)
            co_return;
        m_pages.append(page);
    } catch (...) {
        // The list stays; the next scroll past the threshold asks for the same page again.
    }
    if (!self)
        co_return;
    m_loadingMore = false;
    Q_EMIT changed();
}

MarketerBellBackend::MarketerBellBackend(QObject *parent) : QObject(parent)
{
    connect(&MarketerInboxService::instance(), &MarketerInboxService::unreadCountChanged, this,
            &MarketerBellBackend::unreadCountChanged);
    connect(&NotificationService::instance(), &NotificationService::incoming, this, &MarketerBellBackend::refresh);
}

int MarketerBellBackend::unreadCount() const
{
    return MarketerInboxService::instance().unreadCount();
}

QString MarketerBellBackend::badgeText() const
{
    return badgeText(unreadCount());
}

QString MarketerBellBackend::badgeText(int count)
{
    return count >= 10 ? QStringLiteral("9+") : QString::number(count);
}

void MarketerBellBackend::refresh()
{
    MarketerInboxService::instance().refreshUnread();
}

} // namespace tuvek
