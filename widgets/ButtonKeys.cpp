/*
 * Makes Return and Enter press a focused Qt Quick button the way Space does. One application-wide
 * event filter inspects key presses as they reach a window and replays them to the button as its
 * own Space press and release.
 */
#include "widgets/ButtonKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace tuvek {

void ButtonKeys::install()
{
    // A QPointer, so that once the filter has been destroyed with its application, a later call
    // can install a new one.
    static QPointer<ButtonKeys> filter;
    if (filter || !qApp)
        return;
    filter = new ButtonKeys(qApp);
    qApp->installEventFilter(filter);
}

bool ButtonKeys::isPressableButton(const QQuickItem *item)
{
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() && item->isVisible();
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only presses delivered to a window are handled, before the window passes them on to its
    // focused item.
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The keypad modifier is allowed so that the keypad's Enter works; any other modifier leaves
    // the key to shortcuts.
    if (key->isAutoRepeat() || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    QQuickItem *button = window->activeFocusItem();
    if (!isPressableButton(button))
        return false;
    // The button's own key click: it shows itself pressed, checks and toggles as it does for Space.
    QPointer<QQuickItem> target(button);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(target, &press);
    // The press can destroy the button (a dialog closing, for example), so the release is sent
    // only while the button still exists.
    if (target) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(target, &release);
    }
    // The original Return is consumed so that it does not also reach the button or the page.
    return true;
}

} // namespace tuvek
