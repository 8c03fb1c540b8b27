// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include "WideText.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// A reparse point (a symbolic link or a junction) counts as a link; a
// device name such as NUL or CON has no attributes of a file on disk.
NameTakenBy takenBy(DWORD attributes) noexcept
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return NameTakenBy::SymbolicLink;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return NameTakenBy::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return NameTakenBy::SpecialFile;
    return NameTakenBy::Nothing;
}

}  // namespace

NameTakenBy nameTakenBy(const char *path) noexcept
{
    std::wstring name;
    if (!widened(path, name))
        return NameTakenBy::Nothing;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NameTakenBy::Nothing;
    return takenBy(attributes);
}

int openRegularFile(const char *path, int flags, mode_t mode, NameTakenBy &taken, Links links) noexcept
{
    // Windows opens no file through a directory's name, and a link is
    // refused before the open rather than by it.
    taken = nameTakenBy(path);
    if (links == Links::Follow && taken == NameTakenBy::SymbolicLink)
        taken = NameTakenBy::Nothing;
    if (taken != NameTakenBy::Nothing)
        return -1;
    std::wstring name;
    if (!widened(path, name)) {
        errno = ENOMEM;
        return -1;
    }
    const int fd = _wopen(name.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
    if (fd < 0 && errno == EACCES)
        taken = nameTakenBy(path);
    return fd;
}
