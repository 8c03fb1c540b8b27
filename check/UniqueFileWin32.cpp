// SPDX-License-Identifier: GPL-3.0-or-later
#include "UniqueFile.h"

#include "kits/files/WideText.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <windows.h>

namespace check {

namespace {

// Fills the pattern's last six characters with a generated name and creates the file, trying
// another name while the one chosen is taken.
constexpr int Attempts = 100;
constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t Placeholders = 6;

}  // namespace

int createUniqueFile(char *pattern)
{
    static std::atomic<unsigned> counter{0};
    char *tail = pattern + std::strlen(pattern) - Placeholders;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // The process, the time and a count: unique within the process and
        // unlikely to meet another's.
        unsigned long long value = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32)
                                   ^ GetTickCount64() ^ (counter.fetch_add(1) * 7919ULL);
        for (std::size_t i = 0; i < Placeholders; ++i, value /= sizeof Digits - 1)
            tail[i] = Digits[value % (sizeof Digits - 1)];
        const int descriptor = _wopen(widened(pattern).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                      _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

int reopenUniqueFile(const char *path)
{
    return _wopen(widened(path).c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
}

// The stop handler runs on the thread the system starts for a console
// event: there the name is widened into fixed memory. Only a path too long
// for an immediate end to hold takes memory, and that is never there.
bool removeUniqueFile(const char *path) noexcept
{
    wchar_t name[PATH_MAX];
    if (widened(path, name, PATH_MAX))
        return DeleteFileW(name) != 0;
    std::wstring longer;
    return widened(path, longer) && DeleteFileW(longer.c_str()) != 0;
}

}  // namespace check
