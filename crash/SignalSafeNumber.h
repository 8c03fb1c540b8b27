// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as text without the C library's formatting, which may take locks
// or allocate: usable in a crashed process's context.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t SignalSafeNumberSize = 24;

// Decimal, or with hex set hexadecimal with "0x", zero-terminated.
inline void formatSignalSafeNumber(char (&buffer)[SignalSafeNumberSize], uintmax_t value, bool hex = false) noexcept
{
    char digits[SignalSafeNumberSize];
    std::size_t count = 0;
    const unsigned base = hex ? 16 : 10;
    do {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    std::size_t at = 0;
    if (hex) {
        buffer[at++] = '0';
        buffer[at++] = 'x';
    }
    while (count > 0)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
}
