// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorLine.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace hudaqsim {

void reportError(std::string_view text)
{
    // One write, so that the line is not torn by other threads' output.
    const std::string line = "hudaq_sim: " + std::string(text) + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nowhere left to report to.
    }
}

std::string quoted(std::string_view text)
{
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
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
