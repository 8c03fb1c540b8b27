// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashNotice.h"

#include "CrashMinidumpWin32.h"
#include "LogFile.h"
#include "kits/files/WideText.h"

#include <string>
#include <windows.h>

namespace {

// Set in normal context; read by the crashed thread.
std::wstring noticeProgram;

// Normal context: the program's folder, with its trailing separator.
std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    const std::wstring file(path, length);
    return file.substr(0, file.find_last_of(L"\\/") + 1);
}

// Crashed process's context: the log's current file, absolute.
std::wstring absoluteLogPath()
{
    char logPath[LogFileSeries::MaxNameLength + 1];
    if (!mainLogFile.crashLogPath().read(logPath, sizeof logPath))
        return {};
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(widened(logPath).c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::wstring(full, length) : std::wstring();
}

BOOL CALLBACK hideOwnWindow(HWND window, LPARAM)
{
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
        // Another thread's window is hidden by a message it handles when it
        // can: this thread must not wait for it.
        if (thread == GetCurrentThreadId())
            ShowWindow(window, SW_HIDE);
        else
            ShowWindowAsync(window, SW_HIDE);
    }
    return TRUE;
}

}  // namespace

void enableCrashNotice()
{
    const std::wstring program = programFolder() + QUORVEL_CRASH_NOTICE_PROGRAM;
    if (GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES)
        noticeProgram = program;
}

void startCrashNotice() noexcept
{
    if (noticeProgram.empty())
        return;
    try {
        const std::wstring log = absoluteLogPath();
        char dump[3 * MAX_PATH];
        const std::string logUtf8 = narrowed(log);
        const std::wstring dumpPath =
            !log.empty() && minidumpPath(logUtf8.c_str(), dump, sizeof dump) ? widened(dump) : std::wstring();
        // No path holds a quote on Windows.
        std::wstring commandLine = L"\"" + noticeProgram + L"\" " + std::to_wstring(GetCurrentProcessId()) + L" \""
                                   + log + L"\" \"" + dumpPath + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(noticeProgram.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process)) {
            // The notice comes to the front in place of this process's windows.
            AllowSetForegroundWindow(process.dwProcessId);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    } catch (...) {
        // A heap too broken for the command line: the report goes on alone.
    }
    EnumWindows(hideOwnWindow, 0);
}
