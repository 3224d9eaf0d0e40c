#pragma once

namespace tuvek {
// The app's one entry point; the host program hands it its command-line arguments.
int runApp(int argc, char **argv);
} // namespace tuvek
