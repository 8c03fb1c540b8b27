// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemError.h"

#include <cerrno>
#include <cstring>

uint32_t lastSystemError() noexcept
{
    return static_cast<uint32_t>(errno);
}

const char *systemErrorText(uint32_t code, char *buffer, std::size_t size) noexcept
{
    // The GNU form: it returns either `buffer` or a constant string, and for
    // an unknown code the text "Unknown error N".
    return strerror_r(static_cast<int>(code), buffer, size);
}
