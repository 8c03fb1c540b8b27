// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitString.h"

#include <cstdarg>
#include <cstdio>

std::string formatString(const char *format, ...)
{
    // Most texts fit the first try; a longer one is measured, then formatted again.
    char small[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0)
        return {};
    if (std::size_t(length) < sizeof small)
        return std::string(small, std::size_t(length));

    std::string text(std::size_t(length), '\0');
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}
