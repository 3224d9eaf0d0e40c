/*
 * Decodes one inbox page. InboxPage::fromJson checks that each `items` element is an object,
 * decodes it with InboxItem::fromJson, then reads the older-page cursor. The first bad element
 * aborts the page.
 */
#include "models/inbox/Inbox.h"

#include "models/Decode.h"

#include <QJsonArray>

namespace tuvek {

using namespace Qt::StringLiterals;

InboxItem InboxItem::fromJson(const QJsonObject &object)
{
    InboxItem item;
    item.id = decode::requireInt(object, "id"_L1);
    // textOf accepts any type here, so a numeric title 5 becomes "5" rather than throwing.
    item.title = decode::textOf(object.value("title"_L1)).value_or(QString());
    item.message = decode::textOf(object.value("message"_L1)).value_or(QString());
    // A sent_at that is not text throws, but a text that fails to parse is dropped silently and
    // sentAt stays none.
    if (const std::optional<QString> sent = decode::optionalString(object, "sent_at"_L1)) {
        const QDateTime at = QDateTime::fromString(*sent, Qt::ISODateWithMs);
        if (at.isValid())
            item.sentAt = at;
    }
    return item;
}

InboxPage InboxPage::fromJson(const QJsonObject &reply)
{
    InboxPage page;
    const QJsonArray items = decode::requireArray(reply, "items"_L1);
    // The list is sized once, because each element adds exactly one item or throws.
    page.items.reserve(items.size());
    for (const QJsonValue &value : items) {
        if (!value.isObject())
            throw DecodeError(u"items: expected object, got %1"_s.arg(decode::typeName(value)));
        page.items.append(InboxItem::fromJson(value.toObject()));
    }
    page.nextBeforeId = decode::optionalInt(reply, "next_before_id"_L1);
    return page;
}

} // namespace tuvek
