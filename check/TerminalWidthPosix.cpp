// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalWidth.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace check {

// Asks the terminal driver for the window size; a failed call gives 0.
unsigned terminalColumns()
{
    struct winsize size {};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace check
