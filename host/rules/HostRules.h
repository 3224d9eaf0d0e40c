#pragma once

// The host program's rules, as plain functions without Qt or Windows headers, so that the Linux tests
// cover them and the Windows layer (host/win/) only feeds them what the system says.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tuvek::host {

// --- Command-line arguments ---

// At most this many UTF-16 units of one argument are read.
inline constexpr std::size_t kMaxArgumentUnits = 32767;

// Strict UTF-16 → UTF-8: a lone surrogate (high without a low after it, or a low without a high before
// it) gives no value.
std::optional<std::string> utf8FromUtf16(std::u16string_view units);

// One argument as the app receives it: read up to the first NUL and at most kMaxArgumentUnits units, then
// converted; an argument that does not convert becomes the empty string. A surrogate pair cut by the limit
// leaves a lone high surrogate, so such an argument is empty too.
std::string argumentToUtf8(std::u16string_view units);

// The app's entry arguments from the split command line: the first entry (the program path) is dropped,
// each other one converted by argumentToUtf8.
std::vector<std::string> entryArguments(std::span<const std::u16string> commandLine);

// --- The top-level window ---

struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// Where the window opens, in logical pixels (96 dpi).
inline constexpr WindowPlacement kLogicalWindowPlacement{10, 10, 1280, 720};

// The logical placement in physical pixels on a monitor of `dpi`: each value times dpi / 96, truncated.
// A monitor whose DPI is unknown (0) counts as 96 dpi.
WindowPlacement physicalPlacement(WindowPlacement logical, unsigned dpi);

// A placement kept inside a monitor's work area (the monitor without the taskbar and other docked bars),
// all in physical pixels: no side longer than the work area's, and no part off it (a window that would
// start before the area starts at its edge; one that would run past its far edge moves back). A placement
// that fits stays as it is. An empty work area (the system did not say) changes nothing.
WindowPlacement keptInWorkArea(WindowPlacement placement, WindowPlacement workArea);

// Where the window opens on a monitor of `dpi` with the work area `workArea`: the logical placement in
// physical pixels, kept inside the work area.
inline WindowPlacement windowPlacement(unsigned dpi, WindowPlacement workArea)
{
    return keptInWorkArea(physicalPlacement(kLogicalWindowPlacement, dpi), workArea);
}

// The program's icon resource (the icon Explorer, the taskbar and the window show).
inline constexpr int kIconResource = 101;

// The desktop window manager's immersive dark-mode attribute (DWMWA_USE_IMMERSIVE_DARK_MODE).
inline constexpr std::uint32_t kDarkModeAttribute = 20;

// The value of the dark-mode attribute from the user's "AppsUseLightTheme" setting: none when the setting
// could not be read (the title bar stays as the system draws it), 1 (dark) for 0, otherwise 0 (light).
std::optional<std::uint32_t> darkModeValue(std::optional<std::uint32_t> appsUseLightTheme);

// Window messages whose numbers the rules need (the values of the Windows headers).
inline constexpr std::uint32_t kSettingChangeMessage = 0x001A;              // WM_SETTINGCHANGE
inline constexpr std::uint32_t kColorizationChangedMessage = 0x0320;        // WM_DWMCOLORIZATIONCOLORCHANGED

// Whether a message means "apply the theme again": a colourisation change, or a setting change naming the
// immersive colour set (Windows' light/dark app mode). `settingName` is the text of a setting change's
// lParam (empty when it has none).
bool meansThemeChange(std::uint32_t message, std::u16string_view settingName);

// --- The process ---

enum class HostOutcome {
    Closed,         // the window was closed by the user
    WindowFailed,   // the top-level window could not be made
    ViewFailed,     // the app's view could not be made
};

int exitCode(HostOutcome outcome);

} // namespace tuvek::host
