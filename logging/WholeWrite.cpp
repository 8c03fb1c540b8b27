// SPDX-License-Identifier: GPL-3.0-or-later
#include "WholeWrite.h"

#include <cerrno>
#include <unistd.h>

// Advances data and shrinks size until nothing remains, so an empty buffer succeeds without
// calling write.
bool writeWhole(int fd, const char *data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero also counts as failure, since retrying without progress could loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}
