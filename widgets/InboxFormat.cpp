/*
 * Formats message send times; an absent or invalid time gives an empty string.
 */
#include "widgets/InboxFormat.h"

#include <QLocale>

namespace tuvek {

QString InboxFormat::sentAtText(const std::optional<QDateTime> &sentAt)
{
    return sentAt ? sentAtText(*sentAt) : QString();
}

QString InboxFormat::sentAtText(const QDateTime &sentAt)
{
    if (!sentAt.isValid())
        return QString();
    // A fixed US English locale, so month names and AM/PM ignore the system locale.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(sentAt.toLocalTime(), QStringLiteral("d MMM yyyy, h:mm AP"));
}

} // namespace tuvek
