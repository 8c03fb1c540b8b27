// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The width of the terminal standard output shows on, per platform:
// TerminalWidthPosix.cpp, TerminalWidthWin32.cpp.

namespace check {

// Columns; 0 when standard output is no terminal or its width is unknown.
unsigned terminalColumns();

}  // namespace check
