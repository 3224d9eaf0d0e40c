#pragma once

class QQuickWindow;

namespace tuvek {

// Runs once when the root `TuvekJambApp` has been built, before its window is shown: the place where
// app-wide reactions attach to the root (the sign-in state's start-up restore and its forced-logout
// listener). Called by loadRoot(), so tests and the tour get the same root as the app.
void setUpRoot(QQuickWindow *root);

} // namespace tuvek
