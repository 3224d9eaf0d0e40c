// A small Windows program over the host's rules and its calls into Windows, built by
// scripts/check-host-win32.sh with mingw-w64 (and run under wine when it is installed). It prints what
// the system answered and checks what does not depend on the machine; the exit status is the number of
// failed checks.

#include "rules/HostRules.h"
#include "win/HostWin32.h"

#include <shellscalingapi.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace tuvek::host;

namespace {

// Only `check` adds to it, and `main` returns it.
int failures = 0;

// Prints one line per check and carries on after a failure, so a single run reports every check.
void check(bool ok, const char *what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

// `None` falls out of the switch into the shared return, which also answers for any value outside
// the enumerators.
const char *consoleName(ConsoleSource source)
{
    switch (source) {
    case ConsoleSource::Parent: return "attached to the parent's console";
    case ConsoleSource::Allocated: return "opened a console (debugger present)";
    case ConsoleSource::None: break;
    }
    return "no console";
}

// Hands every message to the default procedure, so the test window's behaviour comes from the
// system and the host functions alone.
LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main()
{
    // Per-monitor DPI awareness, as Qt sets it (v2, else v1); otherwise the system reports 96 dpi everywhere.
    const bool awareV2 = SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The v1 call is tried only when v2 was refused; it reports an HRESULT, hence `SUCCEEDED`.
    const bool awareV1 = !awareV2 && SUCCEEDED(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE));
    std::printf("DPI awareness: %s\n", awareV2 ? "per monitor v2" : awareV1 ? "per monitor v1" : "none");
    const ConsoleSource console = setUpConsole();
    std::printf("console: %s\n", consoleName(console));

    {
        // Scoped so the apartment object is destroyed at the closing brace, before the rest of the
        // checks run.
        const ComApartment com;
        check(com.initialised(), "COM initialised apartment-threaded");
    }

    // The system's splitting rules, then the conversion of each argument.
    const std::vector<std::u16string> split =
        splitCommandLine(L"\"C:\\Program Files\\TUVEK\\tuvek_jamb_app.exe\" --api-base \"http://127.0.0.1:9 x\" \"\" "
                         L"\x1E62\x00E0\x0064\x00E9 \xD83D\xDCD8 bad\xD800");
    // The quoted URL with its space stays one entry and `""` gives an empty entry, so the seven
    // are the program path, five arguments and `bad` with its lone surrogate.
    check(split.size() == 7, "CommandLineToArgvW splits into 7 entries");
    const std::vector<std::string> arguments = entryArguments(split);
    // The last entry is empty, not "bad": the lone surrogate empties the whole argument.
    const std::vector<std::string> expected{"--api-base", "http://127.0.0.1:9 x", "", "Ṣàdé", "📘", ""};
    check(arguments == expected, "entry arguments: program path dropped, UTF-8, invalid one empty");

    // Printed only, not checked, since they depend on how this program was started.
    const std::vector<std::string> own = processEntryArguments();
    std::printf("this process's entry arguments (%zu):", own.size());
    for (const std::string &a : own)
        std::printf(" [%s]", a.c_str());
    std::printf("\n");

    const std::optional<std::uint32_t> light = readAppsUseLightTheme();
    // The dereference relies on `darkModeValue` giving a value whenever it is given one, as the
    // rules tests expect for every value they try.
    if (light)
        std::printf("AppsUseLightTheme = %u -> dark-mode attribute %u\n", *light, *darkModeValue(light));
    else
        std::printf("AppsUseLightTheme unreadable -> title bar left as the system draws it\n");

    // The setting name travels as a wide-string pointer in `lParam`.
    check(isThemeChange(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(L"ImmersiveColorSet")),
          "WM_SETTINGCHANGE \"ImmersiveColorSet\" applies the theme again");
    check(!isThemeChange(WM_SETTINGCHANGE, 0), "WM_SETTINGCHANGE without a name does not");
    check(isThemeChange(WM_DWMCOLORIZATIONCOLORCHANGED, 0), "WM_DWMCOLORIZATIONCOLORCHANGED does");

    // DPI and work area depend on the machine, so they are printed; they are only checked against
    // values passed in on the command line.
    const unsigned dpi = monitorDpiAt(POINT{10, 10});
    const WindowPlacement workArea = monitorWorkAreaAt(POINT{10, 10});
    const WindowPlacement placement = windowPlacement(dpi, workArea);
    std::printf("monitor at (10, 10): %u dpi, work area (%d, %d) %d x %d -> placement (%d, %d) %d x %d\n", dpi,
                workArea.x, workArea.y, workArea.width, workArea.height, placement.x, placement.y,
                placement.width, placement.height);
    check(workArea.width > 0 && workArea.height > 0, "the monitor's work area is known");
    for (const std::string &a : own) {
        // `--expect-dpi=` is 13 characters and `--expect-work-area=` is 19, so each `substr`
        // leaves only the value, e.g. "1920x1032" compared with width "x" height.
        if (a.starts_with("--expect-dpi="))
            check(std::to_string(dpi) == a.substr(13), "the monitor's DPI is the one the system was set to");
        if (a.starts_with("--expect-work-area="))
            check(std::to_string(workArea.width) + "x" + std::to_string(workArea.height) == a.substr(19),
                  "the work area is the one the display gives");
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = plainWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TuvekHostCheck";
    RegisterClassW(&windowClass);
    // Made without `WS_VISIBLE`, so it is never shown; the 100 x 100 at the origin is only a start
    // that `placeWindow` replaces.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"tuvek_jamb_app", WS_OVERLAPPEDWINDOW, 0, 0,
                                  100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    check(window != nullptr, "an invisible top-level window was made");
    if (window) {
        check(placeWindow(window), "SetWindowPos with the placement");
        RECT rect{};
        GetWindowRect(window, &rect);
        std::printf("window rectangle: (%ld, %ld) %ld x %ld\n", rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top);
        // Compared with the placement worked out above for the monitor at (10, 10), so it holds
        // when `placeWindow` uses that same DPI and work area.
        check(rect.left == placement.x && rect.top == placement.y && rect.right - rect.left == placement.width
                  && rect.bottom - rect.top == placement.height,
              "the window stands where the placement says");
        check(rect.left >= workArea.x && rect.top >= workArea.y && rect.right <= workArea.x + workArea.width
                  && rect.bottom <= workArea.y + workArea.height,
              "the window lies inside the work area");
        check(applyIcon(window), "the icon resource 101 loads at the window's two icon sizes");
        check(SendMessageW(window, WM_GETICON, ICON_BIG, 0) && SendMessageW(window, WM_GETICON, ICON_SMALL, 0),
              "the window carries the icon");
        // Printed, not checked: whether the attribute is set or cloaking is accepted depends on
        // the system.
        std::printf("dark-mode attribute set: %s\n", applyTheme(window) ? "yes" : "no (unreadable or refused)");
        std::printf("cloak / uncloak: %s / %s\n", setCloaked(window, true) ? "yes" : "refused",
                    setCloaked(window, false) ? "yes" : "refused");
        DestroyWindow(window);
    }

    {
        // Scoped so the marker is destroyed before the check below that its name no longer opens.
        const RunningMarker running;
        check(running.held(), "the running marker is made");
        HANDLE seen = OpenMutexW(SYNCHRONIZE, FALSE, kRunningMarkerName);
        check(seen != nullptr, "another process finds the running marker by its name");
        // The handle is closed here; an open handle would keep the named object alive and make the
        // check after the block fail.
        if (seen)
            CloseHandle(seen);
    }
    HANDLE gone = OpenMutexW(SYNCHRONIZE, FALSE, kRunningMarkerName);
    check(gone == nullptr, "the running marker is gone with its object");

    // Printed for the log; the values themselves are checked by the rules tests.
    std::printf("exit codes: closed %d, window failed %d, view failed %d\n", exitCode(HostOutcome::Closed),
                exitCode(HostOutcome::WindowFailed), exitCode(HostOutcome::ViewFailed));
    std::printf("%d failed\n", failures);
    return failures;
}
