// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashReportLines.h"

#include "CrashLog.h"
#include "DebuggerOutput.h"
#include "SignalSafeNumber.h"

#include <cstddef>
#include <initializer_list>

namespace {

constexpr char FaultLead[] = "Access violation at ";
constexpr char FaultTail[] = ", please report a bug.";
constexpr char CallStackLead[] = "CALL STACK ";
constexpr char CallStackTail[] = ".";
constexpr char InProcessWalk[] =
    "The crash walker could not be started or could not attach; the call stack is walked "
    "inside the crashed process.";
constexpr char IncompleteWalkLead[] = "walk incomplete: ";
constexpr char IncompleteWalkTail[] = "; the call stack is walked again inside the crashed process.";
constexpr char DroppedTail[] = " lines of the crash report could not be written to standard error.";
constexpr char LineEnd[] = "\n";

// The report's own lines are short; a longer one is cut on standard error.
char errorLine[512];

// One line in the log and, whole with its line break, on standard error.
void reportOnBoth(const char *lead, const char *text, const char *tail) noexcept
{
    writeCrashLogLine(lead, text, tail);
    // errorLine is one static buffer without a lock, which relies on a single thread writing the
    // report.
    std::size_t at = 0;
    for (const char *part : {lead, text, tail, LineEnd}) {
        // Stops at index 510 at the latest, which leaves bytes 510 and 511 for the line break and
        // the terminating zero.
        for (const char *c = part; *c != '\0' && at + 2 < sizeof errorLine; ++c)
            errorLine[at++] = *c;
    }
    // A cut line has lost LineEnd and gets its break here. LineEnd puts in one character even when
    // all three parts are empty, so at - 1 is a valid index.
    if (errorLine[at - 1] != '\n')
        errorLine[at++] = '\n';
    errorLine[at] = '\0';
    outputDebugString(errorLine);
}

// As the log prints addresses: the full width of a pointer, upper case.
constexpr std::size_t AddressDigits = 2 * sizeof(uintptr_t);

}  // namespace

void reportFaultLine(uintptr_t faultAddress) noexcept
{
    char address[AddressDigits + 1];
    for (std::size_t i = 0; i < AddressDigits; ++i)
        address[i] = "0123456789ABCDEF"[(faultAddress >> (4 * (AddressDigits - 1 - i))) & 0xF];
    address[AddressDigits] = '\0';
    reportOnBoth(FaultLead, address, FaultTail);
}

void reportCallStackLine(const char *kitLine) noexcept
{
    writeCrashLogLine(CallStackLead, kitLine, CallStackTail);
    // The line brings its own line break and bypasses errorLine, so it is not cut to that buffer's
    // size.
    outputDebugString(kitLine);
}

void reportInProcessWalkLine() noexcept { reportOnBoth("", InProcessWalk, ""); }

void reportIncompleteWalkLine(const char *why) noexcept
{
    // A walker ended by signal 9 gives "walk incomplete: the crash walker ended with signal 9; the
    // call stack is walked again inside the crashed process."
    reportOnBoth(IncompleteWalkLead, why, IncompleteWalkTail);
}

void reportDroppedErrorLines() noexcept
{
    const std::size_t dropped = droppedDebugLines();
    if (dropped == 0)
        return;
    char count[SignalSafeNumberSize];
    formatSignalSafeNumber(count, dropped);
    // Goes to the log alone, since standard error is what failed to take the lines.
    writeCrashLogLine("", count, DroppedTail);
}
