// Starts a Windows program from a console and returns its exit code; used by scripts/windows-smoke.sh:
//   console_launcher.exe [--bad-argument] <program.exe> [arguments...]
// The program inherits the launcher's standard output and error, so what it logs reaches the caller (under
// wine, the Unix side). With --bad-argument, the command line also ends with an argument holding an
// unpaired UTF-16 surrogate, which no shell can type: --name=<U+D800>x.

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t **argv)
{
    int first = 1;
    const bool badArgument = argc > 1 && std::wstring(argv[1]) == L"--bad-argument";
    if (badArgument)
        ++first;
    if (argc <= first)
        return 2;
    std::wstring commandLine = L"\"" + std::wstring(argv[first]) + L"\"";
    for (int i = first + 1; i < argc; ++i)
        commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
    if (badArgument) {
        commandLine += L" --name=";
        commandLine += static_cast<wchar_t>(0xD800);
        commandLine += L"x";
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[first], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return 3;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 4;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
