// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemError.h"

#include <cstdio>
#include <windows.h>

uint32_t lastSystemError() noexcept
{
    return GetLastError();
}

const char *systemErrorText(uint32_t code, char *buffer, std::size_t size) noexcept
{
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer,
                       static_cast<DWORD>(size), nullptr);
    // As the C library does for an unknown code: a text that names it.
    if (length == 0)
        std::snprintf(buffer, size, "Unknown error %lu", static_cast<unsigned long>(code));
    return buffer;
}
