#include "FileOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::error_code lastSystemError()
{
    return {errno, std::system_category()};
}

} // namespace

bool writeWholeFile(const char *fileName, const void *data, std::size_t size,
                    std::error_code &error)
{
    const int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = lastSystemError();
        return false;
    }
    // A short write happens only on a full device or a signal; go on from where it stopped.
    const char *next = static_cast<const char *>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = lastSystemError();
            ::close(fd);
            return false;
        }
        next += written;
        left -= std::size_t(written);
    }
    // The descriptor is released even when close reports EINTR; any other
    // error there means data may not have reached the file.
    if (::close(fd) != 0 && errno != EINTR) {
        error = lastSystemError();
        return false;
    }
    error.clear();
    return true;
}
