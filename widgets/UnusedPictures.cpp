/*
 * Releases the resources of software-rendered Quick windows once their next frame is drawn.
 * m_pending keeps a window from being scheduled twice until its queued release has run.
 */
#include "widgets/UnusedPictures.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QPointer>
#include <QSGRendererInterface>

#include <memory>

namespace tuvek {

UnusedPictures *UnusedPictures::create(QQmlEngine *, QJSEngine *)
{
    return new UnusedPictures;
}

void UnusedPictures::letGo()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !quick->rendererInterface()
            || quick->rendererInterface()->graphicsApi() != QSGRendererInterface::Software
            || m_pending.contains(quick))
            continue;
        // Once the window has drawn what it shows now, and the views it no longer shows are gone.
        m_pending.append(quick);
        // Shared so that the lambda can disconnect itself, which makes the connection fire only
        // once.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(quick, &QQuickWindow::frameSwapped, this, [this, quick, connection] {
            disconnect(*connection);
            // Queued to the next pass of the event loop. The QPointer becomes null if the window
            // is destroyed in the meantime.
            QMetaObject::invokeMethod(this, [this, window = QPointer<QQuickWindow>(quick)] {
                m_pending.removeAll(window);
                if (window)
                    window->releaseResources();
            }, Qt::QueuedConnection);
        });
        // Requests a frame so that frameSwapped fires even on an idle window.
        quick->update();
    }
}

} // namespace tuvek
