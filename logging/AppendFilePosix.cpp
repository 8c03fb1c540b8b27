// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

bool AppendFile::open(const char *path, NameTakenBy &taken) noexcept
{
    close();
    fd_ = openRegularFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644, taken);
    return fd_ >= 0;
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
        written += static_cast<std::size_t>(done);
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

std::size_t AppendFile::write(const OutputPiece *pieces, std::size_t count) noexcept
{
    if (!staging_)
        staging_.reset(new (std::nothrow) char[StagingSize]);
    // Without the buffer every piece is written alone.
    const std::size_t capacity = staging_ ? StagingSize : 0;
    std::size_t staged = 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const OutputPiece &piece = pieces[i];
        if (piece.size > capacity - staged) {
            if (!writeAll(staging_.get(), staged, written))
                return written;
            staged = 0;
            if (piece.size > capacity) {
                if (!writeAll(piece.data, piece.size, written))
                    return written;
                continue;
            }
        }
        std::memcpy(staging_.get() + staged, piece.data, piece.size);
        staged += piece.size;
    }
    writeAll(staging_.get(), staged, written);
    return written;
}
