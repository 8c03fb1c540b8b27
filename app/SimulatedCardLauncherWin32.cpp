// SPDX-License-Identifier: GPL-3.0-or-later
// The Start menu's launchers on Windows. "Quorvel" and "Quorvel (simulated
// card)" start the program from the launcher's own folder in the user's
// Quorvel folder (made when missing), where its log and stored frames go:
// the program's folder below Program Files is not the user's to write. The
// simulated card's launcher (QUORVEL_LAUNCHER_LIBRARY defined) sets
// HUDAQ_LIBRARY to the simulated card's DLL there. Its own arguments are
// passed on as given, and it ends with the program's exit code; given
// QUORVEL_OPEN_FOLDER_OPTION alone, it opens the user's folder in Explorer
// instead.
// A shortcut can neither set an environment variable nor make a folder, and
// a batch file would flash up a console window; this is a window program
// without a window.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "hudaq_library_variable.h"

namespace {

// The programs' folder, with its trailing separator.
std::wstring ownFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut off: a longer path
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The command line after the launcher's own name, split off as the C
// run-time does for argv[0]: up to the closing quote when quoted, else up to
// the first blank. Handed on unchanged, every argument's quoting survives.
const wchar_t *argumentsOf(const wchar_t *line)
{
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"')
            ++line;
        if (*line == L'"')
            ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

// The user's own folder for what the program writes: Quorvel in the user's
// Documents, which Windows users keep their files in, find in Explorer and
// back up (the hidden AppData is for settings, not for files looked at).
std::wstring userFolder()
{
    wchar_t *documents = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents)))
        return {};
    const std::wstring folder = std::wstring(documents) + L"\\" + QUORVEL_USER_FOLDER;
    CoTaskMemFree(documents);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return {};
    return folder;
}

// Said in a message box, since the launcher has neither window nor console.
int failed(const std::wstring &what)
{
    const DWORD error = GetLastError();
    wchar_t *reason = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t *>(&reason), 0, nullptr);
    const std::wstring text = what + L"\n" + (reason ? reason : L"");
    LocalFree(reason);
    MessageBoxW(nullptr, text.c_str(), L"Quorvel (simulated card)", MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int main()
{
    const std::wstring folder = ownFolder();
    if (folder.empty())
        return failed(L"The launcher cannot find its own folder.");
    const std::wstring working = userFolder();
    if (working.empty())
        return failed(L"Cannot make the folder " QUORVEL_USER_FOLDER L" in your Documents.");
    const wchar_t *arguments = argumentsOf(GetCommandLineW());
    if (std::wstring(arguments) == QUORVEL_OPEN_FOLDER_OPTION) {
        const auto opened = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", working.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        // Below 33: the reason, not a handle.
        return opened > 32 ? 0 : failed(L"Cannot open " + working + L".");
    }
#ifdef QUORVEL_LAUNCHER_LIBRARY
    const std::wstring library = folder + L"" QUORVEL_LAUNCHER_LIBRARY;
    if (!SetEnvironmentVariableW(L"" HUDAQ_LIBRARY_VARIABLE, library.c_str()))
        return failed(L"Cannot set " HUDAQ_LIBRARY_VARIABLE L".");
#endif

    const std::wstring program = folder + L"" QUORVEL_LAUNCHER_PROGRAM;
    std::wstring commandLine = L"\"" + program + L"\"";
    if (*arguments != L'\0')
        commandLine += L" " + std::wstring(arguments);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, working.c_str(),
                        &startup, &process))
        return failed(L"Cannot start " + program + L".");
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
