/*
 * Thin calls into Windows for the host: console setup, the COM apartment lifetime and command-line
 * splitting. Also reading the theme setting and setting the title bar's dark mode, querying the
 * monitor's DPI and work area for window placement, loading icons, holding the running marker and
 * cloaking. Each function passes what the system reports to the HostRules functions, which make
 * the decisions. The static_asserts keep the rules' copies of message numbers equal to the Windows
 * headers.
 */
#include "win/HostWin32.h"

#include "rules/HostRules.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

static_assert(WM_SETTINGCHANGE == tuvek::host::kSettingChangeMessage);
static_assert(WM_DWMCOLORIZATIONCOLORCHANGED == tuvek::host::kColorizationChangedMessage);
// The UTF-16 units of wchar_t strings are then copied one for one into char16_t.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace tuvek::host {

namespace {

// Descriptor -1 means no handle at all. Handle -2 marks a standard stream that is not connected to
// anything, which is what happens when there is no console.
bool hasTarget(FILE *stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return false;
    const intptr_t handle = _get_osfhandle(descriptor);
    return handle != -1 && handle != -2;
}

// Points a stream at the console. If reopening fails, standard output's descriptor is duplicated onto the
// stream's descriptor instead.
void reopenOnConsole(FILE *stream, int descriptor, DWORD stdHandle)
{
    // A stream already redirected to a file or pipe keeps its target.
    if (hasTarget(stream))
        return;
    FILE *unused = nullptr;
    // freopen_s reopens the given stream itself; the returned pointer is not needed.
    if (freopen_s(&unused, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
    // Code that writes through the Win32 handles (and checks them to decide where to log) sees the
    // console too.
    if (hasTarget(stream))
        SetStdHandle(stdHandle, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// Copies the units up to the terminating NUL; text must not be null.
std::u16string toU16(const wchar_t *text)
{
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(*text);
    return out;
}

} // namespace

ConsoleSource setUpConsole()
{
    ConsoleSource source = ConsoleSource::None;
    // The parent's console is tried first. A new console is opened only under a debugger, so a
    // normal launch from the shell opens no console window.
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        source = ConsoleSource::Parent;
    else if (IsDebuggerPresent() && AllocConsole())
        source = ConsoleSource::Allocated;
    if (source == ConsoleSource::None)
        return source;
    reopenOnConsole(stdout, 1, STD_OUTPUT_HANDLE);
    reopenOnConsole(stderr, 2, STD_ERROR_HANDLE);
    // Keeps the C++ standard streams in step with the reopened C streams.
    std::ios::sync_with_stdio();
    return source;
}

// Both S_OK and S_FALSE count as success, and each success must be balanced by one CoUninitialize
// in the destructor.
ComApartment::ComApartment()
    : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}

std::vector<std::u16string> splitCommandLine(const wchar_t *commandLine)
{
    std::vector<std::u16string> arguments;
    int count = 0;
    // If the call fails, the result is an empty vector, which entryArguments turns into no
    // arguments. Otherwise the system allocates the array, which is freed after the strings are
    // copied.
    wchar_t **argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(toU16(argv[i]));
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> processEntryArguments()
{
    return entryArguments(splitCommandLine(GetCommandLineW()));
}

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD accepts only a DWORD value. A missing value or one of another type fails
    // and gives no value.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER,
                                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool applyTheme(HWND window)
{
    const std::optional<std::uint32_t> dark = darkModeValue(readAppsUseLightTheme());
    if (!dark)
        return false;
    // The attribute takes a BOOL-sized value, so the 0 or 1 is passed as a BOOL.
    const BOOL value = *dark;
    return SUCCEEDED(DwmSetWindowAttribute(window, kDarkModeAttribute, &value, sizeof(value)));
}

bool isThemeChange(UINT message, LPARAM lParam)
{
    std::u16string settingName;
    // Only a setting change's lParam can point to a setting name, and it may be null. Any other
    // message gets an empty name.
    if (message == WM_SETTINGCHANGE && lParam)
        settingName = toU16(reinterpret_cast<const wchar_t *>(lParam));
    return meansThemeChange(message, settingName);
}

unsigned monitorDpiAt(POINT point)
{
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    // Returns 0 on failure, which physicalPlacement treats as 96 dpi.
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 0;
    return dpiX;
}

WindowPlacement monitorWorkAreaAt(POINT point)
{
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // On failure the empty placement makes keptInWorkArea leave the window's placement unchanged.
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return {};
    const RECT &work = info.rcWork;
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

bool placeWindow(HWND window)
{
    // The logical origin (10, 10) is used directly as a screen point, only to find the nearest
    // monitor.
    const POINT origin{kLogicalWindowPlacement.x, kLogicalWindowPlacement.y};
    const WindowPlacement p = windowPlacement(monitorDpiAt(origin), monitorWorkAreaAt(origin));
    return SetWindowPos(window, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool applyIcon(HWND window)
{
    const UINT dpi = GetDpiForWindow(window);
    HINSTANCE program = GetModuleHandleW(nullptr);
    const auto load = [&](int metric) {
        // A DPI of 0 falls back to the default screen DPI for the icon's side length.
        const int side = GetSystemMetricsForDpi(metric, dpi ? dpi : USER_DEFAULT_SCREEN_DPI);
        // Shared: the system keeps the icon for the program's life, nothing to free.
        return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, side, side,
                                             LR_DEFAULTCOLOR | LR_SHARED));
    };
    HICON bigIcon = load(SM_CXICON);
    HICON smallIcon = load(SM_CXSMICON);
    if (bigIcon)
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (smallIcon)
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    return bigIcon && smallIcon;
}

// If the mutex already exists, CreateMutexW still returns a handle to it. On failure m_mutex stays
// null, and held() reports false.
RunningMarker::RunningMarker()
    : m_mutex(CreateMutexW(nullptr, FALSE, kRunningMarkerName))
{
}

RunningMarker::~RunningMarker()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool setCloaked(HWND window, bool cloaked)
{
    const BOOL value = cloaked ? TRUE : FALSE;
    // DWMWA_CLOAK keeps the window in its shown state while its content stays invisible.
    return SUCCEEDED(DwmSetWindowAttribute(window, DWMWA_CLOAK, &value, sizeof(value)));
}

} // namespace tuvek::host
