// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemError.h"

#include <climits>
#include <cstdio>
#include <windows.h>

uint32_t lastSystemError() noexcept
{
    return GetLastError();
}

// The system's text as UTF-8, as every other text of the program.
const char *systemErrorText(uint32_t code, char *buffer, std::size_t size) noexcept
{
    wchar_t text[SystemErrorTextSize];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, SystemErrorTextSize, nullptr);
    int written = 0;
    if (length > 0 && size > 0) {
        const int room = size > INT_MAX ? INT_MAX : static_cast<int>(size - 1);
        written = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), buffer, room, nullptr, nullptr);
        buffer[written] = '\0';
    }
    // As the C library does for an unknown code: a text that names it.
    if (written == 0)
        std::snprintf(buffer, size, "Unknown error %lu", static_cast<unsigned long>(code));
    return buffer;
}
