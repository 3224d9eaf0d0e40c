#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tuvek {

// Texts of the message cards shared by the candidate's and the marketer's inbox.
class InboxFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The send time in local time as "d MMM yyyy, h:mm a" with English month names ("5 Mar 2026,
    // 2:07 PM"); "" when unknown.
    static QString sentAtText(const std::optional<QDateTime> &sentAt);
    Q_INVOKABLE static QString sentAtText(const QDateTime &sentAt);
};

} // namespace tuvek
