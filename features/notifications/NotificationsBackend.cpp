/*
 * Loads the messages screen through InboxService. _load fetches the first page, replaces the list
 * and marks the newest id as seen. When scrolled nears the end, _loadMore appends the next older
 * page using the stored cursor. Every resume is guarded by a QPointer, and one stateChanged covers
 * all the flags.
 */
#include "features/notifications/NotificationsBackend.h"

#include "core/ApiException.h"
#include "services/inbox/InboxService.h"

#include <QPointer>

namespace tuvek {

NotificationsBackend::NotificationsBackend(QObject *parent) : QObject(parent) { }

void NotificationsBackend::load()
{
    _load();
}

QCoro::Task<> NotificationsBackend::_load()
{
    QPointer<NotificationsBackend> self(this);
    InboxService *inbox = InboxService::instance();
    // A load with nothing shown yet is the spinner; with pages already shown it is a refresh, and
    // the list stays visible.
    m_loading = m_pages.isEmpty();
    m_refreshing = !m_pages.isEmpty();
    m_error.clear();
    Q_EMIT stateChanged();
    QString error;
    try {
        // Read before fetching and marking seen, so the messages newer than the previous visit
        // keep their "new" mark on this page.
        const qint64 seen = inbox->lastSeenId();
        InboxPage page = co_await inbox->fetch();
        if (!self)
            co_return;
        m_pages.setLastSeenId(seen);
        m_pages.replace(std::move(page));
        Q_EMIT itemsChanged();
        // Marks as seen only after a successful fetch; a page with no newest id leaves the stored
        // mark alone.
        if (const std::optional<qint64> newest = m_pages.newestId())
            inbox->markSeen(*newest);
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
    // Example: with maxExtent 2000, an offset above 1700 triggers a fetch. The loadingMore check
    // keeps requests to one at a time, and nothing older is asked for during a first load.
    if (m_pages.hasMore() && !m_loadingMore && !m_loading && offset > maxExtent - loadMoreDistance)
        _loadMore();
}

QCoro::Task<> NotificationsBackend::_loadMore()
{
    QPointer<NotificationsBackend> self(this);
    m_loadingMore = true;
    Q_EMIT stateChanged();
    try {
        InboxPage page = co_await InboxService::instance()->fetch(m_pages.nextBeforeId());
        if (self) {
            self->m_pages.append(page);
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
