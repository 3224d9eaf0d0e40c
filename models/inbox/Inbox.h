#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tuvek {

// One message of an inbox (the candidate's and the marketer's share it).
struct InboxItem {
    qint64 id = 0;
    QString title;   // "" when the service sends none
    QString message; // "" when the service sends none
    std::optional<QDateTime> sentAt;

    // `id` is required (an integer); `title` and `message` take the text form of any value (null or
    // missing: ""); `sent_at` must be a text when present and gives none when null, missing or not an
    // ISO-8601 date-time. Throws DecodeError.
    static InboxItem fromJson(const QJsonObject &object);
};

// One page of messages, newest first, and the cursor of the next older page (none at the end).
struct InboxPage {
    QList<InboxItem> items;
    std::optional<qint64> nextBeforeId;

    // `items` must be a list of objects, `next_before_id` an integer or null. Throws DecodeError.
    static InboxPage fromJson(const QJsonObject &reply);
};

} // namespace tuvek
