// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashMinidumpWin32.h"

#include "kits/files/WideText.h"

#include <climits>
#include <cstring>
#include <dbghelp.h>

namespace {

constexpr char LogExtension[] = ".log";
constexpr char DumpExtension[] = ".dmp";
// The threads, their stacks and the modules: quick to write, and enough
// for a debugger to show the faulting stack.
constexpr MINIDUMP_TYPE DumpType = MiniDumpNormal;

}  // namespace

bool minidumpPath(const char *logPath, char *dumpPath, std::size_t size) noexcept
{
    std::size_t stem = std::strlen(logPath);
    const std::size_t extension = sizeof LogExtension - 1;
    if (stem >= extension && std::strcmp(logPath + stem - extension, LogExtension) == 0)
        stem -= extension;
    if (stem + sizeof DumpExtension > size)
        return false;
    std::memcpy(dumpPath, logPath, stem);
    std::memcpy(dumpPath + stem, DumpExtension, sizeof DumpExtension);
    // Absolute and in the system's form, as Explorer and a debugger take it:
    // the log's own name may be relative to the working folder.
    std::wstring relative;
    if (!widened(dumpPath, relative))
        return false;
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(relative.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH || size > INT_MAX)
        return false;
    const int written = WideCharToMultiByte(CP_UTF8, 0, full, static_cast<int>(length), dumpPath,
                                            static_cast<int>(size) - 1, nullptr, nullptr);
    dumpPath[written] = '\0';
    return written > 0;
}

bool writeMinidump(const char *path, EXCEPTION_POINTERS *exception) noexcept
{
    std::wstring name;
    if (!widened(path, name))
        return false;
    const HMODULE dbghelp = LoadLibraryW(L"dbghelp.dll");
    if (dbghelp == nullptr)
        return false;
    const auto write = reinterpret_cast<decltype(&MiniDumpWriteDump)>(
        reinterpret_cast<void *>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool written = false;
    if (write != nullptr && file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION information{GetCurrentThreadId(), exception, FALSE};
        written = write(GetCurrentProcess(), GetCurrentProcessId(), file, DumpType, &information, nullptr,
                        nullptr);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!written)
        DeleteFileW(name.c_str());
    FreeLibrary(dbghelp);
    return written;
}
