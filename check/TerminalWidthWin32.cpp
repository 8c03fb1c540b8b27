// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalWidth.h"

#include <windows.h>

namespace check {

// Measures the console's visible window, not its buffer; both edges are inclusive, so 0 to 79
// gives 80.
unsigned terminalColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return 0;
    return unsigned(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace check
