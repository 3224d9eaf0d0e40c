#pragma once

// The host program's calls into Windows, without Qt: each one asks the system or tells it one thing, and
// leaves the deciding to the rules of host/rules/.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "rules/HostRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tuvek::host {

// How the process came to have a console.
enum class ConsoleSource { None, Parent, Allocated };

// Attaches to the console of the parent process (started from a console); failing that, opens a console
// of its own when a debugger is present. With a console, standard output and standard error go to it,
// except a stream that already goes somewhere (redirected to a file or pipe), which keeps its target.
ConsoleSource setUpConsole();

// COM for this thread, apartment-threaded, for as long as the object lives.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    bool initialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

// A command line split by the system's rules (CommandLineToArgvW); the first entry is the program path.
std::vector<std::u16string> splitCommandLine(const wchar_t *commandLine);

// The app's entry arguments from this process's command line, converted to UTF-8.
std::vector<std::string> processEntryArguments();

// The current user's "AppsUseLightTheme" DWORD; none when it cannot be read.
std::optional<std::uint32_t> readAppsUseLightTheme();

// Sets the window's immersive dark-mode attribute from the user's setting; changes nothing when the
// setting cannot be read. Returns whether the attribute was set.
bool applyTheme(HWND window);

// Whether a window message means "apply the theme again".
bool isThemeChange(UINT message, LPARAM lParam);

// The effective DPI of the monitor nearest to `point`; 0 when the system does not say.
unsigned monitorDpiAt(POINT point);

// The work area (the monitor without the taskbar and other docked bars) of the monitor nearest to
// `point`, in physical pixels; an empty placement when the system does not say.
WindowPlacement monitorWorkAreaAt(POINT point);

// Moves and sizes the window to the host's placement on the monitor nearest the placement's origin, kept
// inside that monitor's work area, without activating it or changing its z-order. Returns the system's
// success.
bool placeWindow(HWND window);

// Gives the window the program's icon (resource kIconResource) at the sizes of the window's DPI, for its
// title bar and the taskbar. Returns whether both sizes were found.
bool applyIcon(HWND window);

// The name of the mutex that marks a running program in the user's session; the installer
// (host/installer/tuvek-jamb-ai.nsi) looks for the same name.
inline constexpr wchar_t kRunningMarkerName[] = L"Local\\TUVEK-JAMB-AI-running";

// Marks, for as long as the object lives, that the program runs in this session (a named mutex the
// installer and the uninstaller look for, so they can ask for the program to be closed first).
class RunningMarker
{
public:
    RunningMarker();
    ~RunningMarker();
    RunningMarker(const RunningMarker &) = delete;
    RunningMarker &operator=(const RunningMarker &) = delete;
    bool held() const { return m_mutex != nullptr; }

private:
    HANDLE m_mutex = nullptr;
};

// Hides (cloaks) or reveals the window's content without changing its shown state, so that a shown window
// stays invisible until its first frame is drawn.
bool setCloaked(HWND window, bool cloaked);

} // namespace tuvek::host
