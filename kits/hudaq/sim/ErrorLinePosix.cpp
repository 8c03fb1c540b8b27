// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorLine.h"

#include <unistd.h>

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

}  // namespace hudaqsim
