// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no alternate stack: a thread keeps a reserve at the end of its
// own stack, which the unhandled-exception filter then runs on after a stack
// overflow.

#include "AlternateSignalStack.h"

#include <windows.h>

namespace {

// Room for the report's walk over dbghelp.
constexpr ULONG CrashReportStackBytes = 256 * 1024;

}  // namespace

bool installAlternateSignalStack()
{
    ULONG bytes = CrashReportStackBytes;
    return SetThreadStackGuarantee(&bytes) != 0;
}
