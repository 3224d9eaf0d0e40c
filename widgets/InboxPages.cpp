/*
 * Holds inbox pages without a list model: replace and append keep the next-page cursor, and
 * items() builds one map per message, marking as new those above the seen mark set by
 * setLastSeenId.
 */
#include "widgets/InboxPages.h"

#include "widgets/InboxFormat.h"

#include <QVariantMap>

namespace tuvek {

QVariantList InboxPages::items() const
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

std::optional<qint64> InboxPages::newestId() const
{
    if (m_items.isEmpty())
        return std::nullopt;
    // The first message is taken as the newest.
    return m_items.first().id;
}

void InboxPages::replace(InboxPage page)
{
    m_items = std::move(page.items);
    m_nextBeforeId = page.nextBeforeId;
}

void InboxPages::append(const InboxPage &page)
{
    m_items.append(page.items);
    // The cursor is taken even from an empty page, which can end hasMore.
    m_nextBeforeId = page.nextBeforeId;
}

} // namespace tuvek
