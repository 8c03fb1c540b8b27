// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

NameTakenBy takenBy(mode_t mode) noexcept
{
    if (S_ISREG(mode))
        return NameTakenBy::Nothing;
    if (S_ISLNK(mode))
        return NameTakenBy::SymbolicLink;
    if (S_ISDIR(mode))
        return NameTakenBy::Directory;
    return NameTakenBy::SpecialFile;
}

}  // namespace

NameTakenBy nameTakenBy(const char *path) noexcept
{
    struct stat info;
    if (::lstat(path, &info) != 0)
        return NameTakenBy::Nothing;
    return takenBy(info.st_mode);
}

int openRegularFile(const char *path, int flags, mode_t mode, NameTakenBy &taken, Links links) noexcept
{
    taken = NameTakenBy::Nothing;
    const int fd = ::open(path, flags | (links == Links::Refuse ? O_NOFOLLOW : 0) | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // ELOOP for a link, EISDIR for a directory, ENXIO for a FIFO without
        // a reader: the name itself says which.
        const int error = errno;
        struct stat info;
        const bool found = links == Links::Refuse ? ::lstat(path, &info) == 0 : ::stat(path, &info) == 0;
        if (found)
            taken = takenBy(info.st_mode);
        errno = error;
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    taken = takenBy(info.st_mode);
    if (taken != NameTakenBy::Nothing) {
        ::close(fd);
        return -1;
    }
    // Writes to a regular file never take the non-blocking path, but keep
    // the descriptor as its users expect it.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
