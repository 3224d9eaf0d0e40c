/*
 * Keeps the single notice the root window shows. Each show() overwrites text, detail and action
 * and restarts one single-shot timer, whose timeout calls hide(). hide() and runAction() clear the
 * action, and changed() tells QML bindings to re-read every property.
 */
#include "shell/AppNotices.h"

#include "providers/ErrorText.h"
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
    show(text, QString(), Action{}, durationMs > 0 ? durationMs : defaultDurationMs);
}

void AppNotices::show(const QString &text, const QString &detail, Action action, int durationMs)
{
    // A blank text leaves whatever notice is on screen untouched.
    if (text.trimmed().isEmpty())
        return;
    m_text = text;
    m_detail = detail;
    m_action = std::move(action);
    m_showing = true;
    if (durationMs <= 0)
        durationMs = detail.isEmpty() && !m_action.run ? defaultDurationMs : actionDurationMs;
    m_timer.start(durationMs);
    emit changed();
}

void AppNotices::showFailure(const QString &publishedText)
{
    const FailureWords words = describeFailureText(publishedText);
    show(words.sentence, words.detail);
}

void AppNotices::runAction()
{
    if (!m_showing || !m_action.run)
        return;
    // Copied because hide() clears m_action; the callback then runs after the notice is gone.
    const std::function<void()> run = m_action.run;
    hide();
    run();
}

void AppNotices::hide()
{
    m_timer.stop();
    // A hide with nothing showing only stops the timer and emits nothing.
    if (!m_showing)
        return;
    m_showing = false;
    m_action = {};
    emit changed();
}

} // namespace tuvek
