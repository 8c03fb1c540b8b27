// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorLine.h"

#include <cstdio>
#include <string>

namespace hudaqsim {

// Puts text in double quotes and escapes control characters, quotes and backslashes, so a newline
// becomes \x0A; bytes from 0x80 up pass unchanged.
std::string quoted(std::string_view text)
{
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
            // Holds backslash, x, two digits and the terminator.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            result += escape;
        } else {
            result += c;
        }
    }
    return result + '"';
}

}  // namespace hudaqsim
