#include "AppendFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

bool AppendFile::open(const char *path) noexcept
{
    close();
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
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

std::size_t AppendFile::write(const OutputPiece *pieces, std::size_t count) noexcept
{
    struct iovec vectors[IOV_MAX];
    std::size_t used = 0;     // vectors waiting to be written
    std::size_t next = 0;     // first piece not yet among them
    std::size_t written = 0;
    for (;;) {
        for (; used < IOV_MAX && next < count; ++next) {
            if (pieces[next].size > 0)
                vectors[used++] = {const_cast<char *>(pieces[next].data), pieces[next].size};
        }
        if (used == 0)
            return written;
        const ssize_t done = ::writev(fd_, vectors, static_cast<int>(used));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return written;
        written += static_cast<std::size_t>(done);
        // Drop what was written; a piece written in part keeps its rest.
        std::size_t left = static_cast<std::size_t>(done);
        std::size_t skip = 0;
        while (skip < used && left >= vectors[skip].iov_len) {
            left -= vectors[skip].iov_len;
            ++skip;
        }
        if (skip < used) {
            vectors[skip].iov_base = static_cast<char *>(vectors[skip].iov_base) + left;
            vectors[skip].iov_len -= left;
        }
        std::copy(vectors + skip, vectors + used, vectors);
        used -= skip;
    }
}
