// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Does the descriptor work of AppendFile with POSIX calls. open() drops any earlier file first,
// and the other methods work on the descriptor it leaves in fd_. O_APPEND makes the system put
// each write at the current end, so size() may move the offset and truncate() needs no seek
// afterwards.
bool AppendFile::open(const char *path, NameTakenBy &taken, Owner owner) noexcept
{
    close();
    fd_ = openRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644, taken);
    if (fd_ < 0 || owner == Owner::Anyone)
        return fd_ >= 0;
    // The descriptor's own file: the name may have changed hands meanwhile.
    struct stat info;
    if (::fstat(fd_, &info) != 0 || info.st_uid != ::geteuid()) {
        close();
        taken = NameTakenBy::OtherUser;
        return false;
    }
    return true;
}

void AppendFile::close() noexcept
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool AppendFile::size(uint64_t &bytes) noexcept
{
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        return false;
    bytes = static_cast<uint64_t>(end);
    return true;
}

bool AppendFile::truncate(uint64_t bytes) noexcept
{
    int result;
    while ((result = ::ftruncate(fd_, static_cast<off_t>(bytes))) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool AppendFile::writeAll(const char *data, std::size_t size, std::size_t &written) noexcept
{
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        // A short write is no failure: if 60 of 100 bytes are taken, the loop goes on with the
        // other 40.
        written += static_cast<std::size_t>(done);
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}
