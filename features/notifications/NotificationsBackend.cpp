#include "features/notifications/NotificationsBackend.h"

#include "core/ApiException.h"
#include "services/inbox/InboxService.h"
#include "widgets/InboxFormat.h"

#include <QPointer>
#include <QVariantMap>

namespace tuvek {

NotificationsBackend::NotificationsBackend(QObject *parent) : QObject(parent) { }

QVariantList NotificationsBackend::items() const
{
    QVariantList list;
    list.reserve(m_items.size());
    for (const InboxItem &item : m_items) {
        list.append(QVariantMap{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("message"), item.message},
            {QStringLiteral("sentAtText"), InboxFormat::sentAtText(item.sentAt)},
            {QStringLiteral("isNew"), item.id > m_lastSeenId},
        });
    }
    return list;
}

void NotificationsBackend::load()
{
    _load();
}

QCoro::Task<> NotificationsBackend::_load()
{
    QPointer<NotificationsBackend> self(this);
    InboxService *inbox = InboxService::instance();
    m_loading = m_items.isEmpty();
    m_refreshing = !m_items.isEmpty();
    m_error.clear();
    Q_EMIT stateChanged();
    QString error;
    try {
        const qint64 seen = inbox->lastSeenId();
        InboxPage page = co_await inbox->fetch();
        if (!self)
            co_return;
        m_lastSeenId = seen;
        m_items = std::move(page.items);
        m_nextBeforeId = page.nextBeforeId;
        Q_EMIT itemsChanged();
        if (!m_items.isEmpty())
            inbox->markSeen(m_items.first().id);
    } catch (const ApiException &e) {
        error = e.message();
    } catch (...) {
        error = QStringLiteral("Could not load messages.");
    }
    if (!self)
        co_return;
    m_error = error;
    m_loading = false;
    m_refreshing = false;
    Q_EMIT stateChanged();
}

void NotificationsBackend::scrolled(qreal offset, qreal maxExtent)
{
    if (m_nextBeforeId && !m_loadingMore && !m_loading && offset > maxExtent - loadMoreDistance)
        _loadMore();
}

QCoro::Task<> NotificationsBackend::_loadMore()
{
    QPointer<NotificationsBackend> self(this);
    m_loadingMore = true;
    Q_EMIT stateChanged();
    try {
        InboxPage page = co_await InboxService::instance()->fetch(m_nextBeforeId);
        if (self) {
            self->m_items.append(page.items);
            self->m_nextBeforeId = page.nextBeforeId;
            Q_EMIT self->itemsChanged();
        }
    } catch (...) {
        // Not shown: the next scroll past the threshold asks for the same page again.
    }
    if (!self)
        co_return;
    self->m_loadingMore = false;
    Q_EMIT self->stateChanged();
}

} // namespace tuvek
