#include "shell/AppNotices.h"

#include "shell/QmlSingleton.h"

namespace tuvek {

AppNotices::AppNotices()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppNotices::hide);
}

AppNotices &AppNotices::instance()
{
    static auto *notices = new AppNotices; // process-wide, never freed
    return *notices;
}

AppNotices *AppNotices::create(QQmlEngine *, QJSEngine *)
{
    return sharedWithQml(instance());
}

void AppNotices::show(const QString &text, int durationMs)
{
    if (text.trimmed().isEmpty())
        return;
    m_text = text;
    m_showing = true;
    m_timer.start(durationMs > 0 ? durationMs : defaultDurationMs);
    emit changed();
}

void AppNotices::hide()
{
    m_timer.stop();
    if (!m_showing)
        return;
    m_showing = false;
    emit changed();
}

} // namespace tuvek
