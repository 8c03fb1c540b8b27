// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calling thread's last system error and the system's text for it.

#include <cstddef>
#include <cstdint>

// The error code of the last failed system call on this thread.
uint32_t lastSystemError() noexcept;

// The system's text for an error code, in `buffer` or in static storage;
// never null.
const char *systemErrorText(uint32_t code, char *buffer, std::size_t size) noexcept;

// Room that systemErrorText needs for any code.
constexpr std::size_t SystemErrorTextSize = 256;
