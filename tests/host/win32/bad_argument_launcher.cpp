// Starts a program with a command line holding an unpaired UTF-16 surrogate, which no shell can type, and
// returns its exit code. Used by scripts/windows-smoke.sh:
//   bad_argument_launcher.exe <program.exe> [more arguments...]
// The program is started as: <program.exe> <more arguments> --name=<U+D800>x

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2)
        return 2;
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i)
        commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
    commandLine += L" --name=";
    commandLine += static_cast<wchar_t>(0xD800);
    commandLine += L"x";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return 3;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 4;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
