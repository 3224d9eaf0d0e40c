#include "shell/RootSetup.h"

#include "shell/AppRouter.h"
#include "shell/AppStartup.h"
#include "widgets/FocusInView.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

namespace tuvek {

namespace {
// Builds the screens once: the fonts first, then the root's screen loader.
class ScreensStarter : public QObject
{
public:
    explicit ScreensStarter(QQuickWindow *root) : QObject(root), m_root(root)
    {
        // Queued: the frame is finished (and, with a render thread, handed over) before the work starts.
        m_connections << connect(root, &QQuickWindow::frameSwapped, this, &ScreensStarter::start,
                                 Qt::QueuedConnection)
                      << connect(root, &QQuickWindow::afterRendering, this, &ScreensStarter::start,
                                 Qt::QueuedConnection)
                      // A window that is shown but never drawn (started minimised) still gets its
                      // screens, so the boot sequence runs.
                      << connect(root, &QWindow::visibleChanged, this, [this](bool visible) {
                             if (visible)
                                 QTimer::singleShot(kUndrawnDelayMs, this, &ScreensStarter::start);
                         });
    }

private:
    static constexpr int kUndrawnDelayMs = 500;

    void start()
    {
        if (m_started || !m_root)
            return;
        m_started = true;
        for (const auto &connection : std::as_const(m_connections))
            disconnect(connection);
        loadAppFonts();
        m_root->setProperty("screensActive", true);
    }

    QPointer<QQuickWindow> m_root;
    QList<QMetaObject::Connection> m_connections;
    bool m_started = false;
};
} // namespace

void setUpRoot(QQuickWindow *root)
{
    appRouter().attachRoot(root);
    keepFocusInView(root);
    new ScreensStarter(root);
}

} // namespace tuvek
