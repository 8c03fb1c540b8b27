// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebuggerOutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

void outputDebugString(const char *text) noexcept
{
    const std::size_t length = std::strlen(text);
    while (::write(STDERR_FILENO, text, length) < 0 && errno == EINTR) {
    }
}
