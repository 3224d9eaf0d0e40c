#pragma once

#include <functional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace tuvek {

// Application-wide look, set once after the QGuiApplication exists and before any QML loads: Poppins as
// the application font, the plain Controls style the app's widgets build on, and the en_US locale.
void prepareApplication();

// Registers the compiled-in fonts (the Poppins faces and Material Icons for symbols); later calls do
// nothing. The system's own copies of those families are kept out (keepSystemCopiesOut), so none of them
// is ever read. The root calls it after its first frame, before the screens load: that frame draws no text,
// and registering starts the system font database, which costs about as much as the frame itself.
void loadAppFonts();

// The window options of start-up, in this order: normal title bar state (not full screen, maximised or
// minimised), 480 x 800, centred on its screen (or the host program's placement, below), minimum
// 400 x 600, title "TUVEK JAMB AI"; then shown and given the keyboard focus.
void prepareWindow(QQuickWindow *window);

// A host program that places the window itself (the Windows host: origin and size by the DPI of the
// monitor, title bar theme) sets this; prepareWindow then calls it instead of sizing and centring the
// window, before the window is shown. Unset by default.
void setWindowPlacer(std::function<void(QQuickWindow *)> placer);

// Loads the root element `TuvekJambApp` into `engine`; returns its window, or nullptr on a QML error.
QQuickWindow *loadRoot(QQmlApplicationEngine &engine);

// Called by runApp once the window is shown (used by the start-up benchmark). Empty by default.
void setWindowShownHook(std::function<void(QQuickWindow *)> hook);

} // namespace tuvek
