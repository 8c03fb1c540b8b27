// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorLine.h"

#include <string>
#include <windows.h>

namespace hudaqsim {

void reportError(std::string_view text)
{
    // One write, so that the line is not torn by other threads' output.
    const std::string line = "hudaq_sim: " + std::string(text) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

}  // namespace hudaqsim
