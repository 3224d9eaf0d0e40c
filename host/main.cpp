#include "shell/AppEntry.h"

#ifndef _WIN32

int main(int argc, char **argv)
{
    return tuvek::runApp(argc, argv);
}

#else // The Windows GUI entry.

#include "shell/AppStartup.h"
#include "win/HostWin32.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The window's placement as Windows reports it once it is revealed, for runs watched from outside
// (QT_LOGGING_RULES="tuvek.host.info=true").
Q_LOGGING_CATEGORY(lcHost, "tuvek.host", QtWarningMsg)

void logPlacement(HWND window)
{
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;
    qCInfo(lcHost, "window %ldx%ld at (%ld, %ld), %u dpi, work area %ldx%ld at (%ld, %ld)",
           rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top, GetDpiForWindow(window),
           work.right - work.left, work.bottom - work.top, work.left, work.top);
}

// Sets the title bar's theme again when Windows' app mode or colourisation changes while the program runs,
// and the icon's sizes when the window moves to a monitor of another DPI.
class WindowFollower final : public QAbstractNativeEventFilter
{
public:
    void follow(HWND window) { m_window = window; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (!m_window || msg->hwnd != m_window)
            return false;
        if (tuvek::host::isThemeChange(msg->message, msg->lParam))
            tuvek::host::applyTheme(m_window);
        else if (msg->message == WM_DPICHANGED)
            tuvek::host::applyIcon(m_window);
        return false;
    }

private:
    HWND m_window = nullptr;
};

// The host's part of preparing the app's window, before it is shown: origin and size by the DPI of the
// monitor and inside its work area, the program's icon, the title bar's theme (followed live), and the
// content hidden until the first frame is drawn. Qt itself follows later DPI changes (per-monitor DPI
// awareness) and scales the title bar.
void placeHostWindow(QQuickWindow *window)
{
    static WindowFollower windowFollower;
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    tuvek::host::placeWindow(handle);
    tuvek::host::applyIcon(handle);
    tuvek::host::applyTheme(handle);
    windowFollower.follow(handle);
    QGuiApplication::instance()->installNativeEventFilter(&windowFollower);
    tuvek::host::setCloaked(handle, true);
    // frameSwapped comes from the render thread; the window is revealed on its own thread. Should no frame
    // come (a broken graphics driver), the window is revealed after a second all the same.
    const auto revealed = std::make_shared<bool>(false);
    const auto reveal = [handle, revealed] {
        if (std::exchange(*revealed, true))
            return;
        tuvek::host::setCloaked(handle, false);
        logPlacement(handle);
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, reveal,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(1000, window, reveal);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // In this order: the console (before anything logs), COM, the arguments, then the app.
    tuvek::host::setUpConsole();
    const tuvek::host::ComApartment com;
    // Lets the installer see that the program runs (it asks for it to be closed before replacing files).
    const tuvek::host::RunningMarker running;
    std::vector<std::string> arguments = tuvek::host::processEntryArguments();

    // The app takes a conventional argv: the program's name, then the entry arguments (UTF-8).
    std::string programName = "tuvek_jamb_app";
    std::vector<char *> argv{programName.data()};
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    tuvek::setWindowPlacer(placeHostWindow);
    // 0 after the window is closed; 1 when the window or its view cannot be made.
    const int code = tuvek::runApp(static_cast<int>(argv.size()) - 1, argv.data());
    // The app has written everything it keeps and stopped its threads. The process ends here, without
    // the libraries' detach: mingw-w64's C++ runtime (with winpthreads) can wait there forever for
    // threads that the end of the process has already stopped, and the window would be gone while the
    // process stayed.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}

#endif
