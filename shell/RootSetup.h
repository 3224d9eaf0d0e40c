#pragma once

class QQuickWindow;

namespace tuvek {

// Runs once when the root `TuvekJambApp` has been built, before its window is shown: attaches it to the
// router (whose closeDialogs() looks for popups under it) and keeps the keyboard focus scrolled into view
// (keepFocusInView). The root's first
// frame is its brand backdrop alone; right after that frame (or half a second after the window is
// shown, should it never be drawn) this registers the app's fonts and has the root load its screens,
// whose sign-in reactions restore the saved sign-in while the splash waits. Called by loadRoot(), so
// tests and the tour get the same root as the app.
void setUpRoot(QQuickWindow *root);

} // namespace tuvek
