/*
 * Sends polite screen-reader announcements as Qt accessibility events, which exist only from Qt
 * 6.8.
 */
#include "widgets/ScreenReader.h"

#include <QAccessible>
#include <QQuickItem>

namespace tuvek {

ScreenReader *ScreenReader::create(QQmlEngine *, QJSEngine *)
{
    return new ScreenReader;
}

bool ScreenReader::announce(QQuickItem *source, const QString &text) const
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!source || text.isEmpty())
        return false;
    // When no accessibility client is active nothing is sent, yet true is still returned, so the
    // caller shows no fallback.
    if (QAccessible::isActive()) {
        QAccessibleAnnouncementEvent event(source, text);
        QAccessible::updateAccessibility(&event);
    }
    return true;
#else
    Q_UNUSED(source);
    Q_UNUSED(text);
    return false;
#endif
}

} // namespace tuvek
