// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Strings formatted printf-style, of any length.

#include <string>

// The formatted text; empty when the format cannot be applied.
std::string formatString(const char *format, ...) __attribute__((format(printf, 1, 2)));
