// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashReportLines.h"

#include "CrashLog.h"
#include "DebuggerOutput.h"

#include <cstddef>

namespace {

constexpr char FaultLead[] = "Access violation at ";
constexpr char FaultTail[] = ", please report a bug.";
constexpr char CallStackLead[] = "CALL STACK ";
constexpr char CallStackTail[] = ".";
constexpr char InProcessWalk[] =
    "The crash walker could not be started or could not attach; the call stack is walked "
    "inside the crashed process.";
constexpr char LineEnd[] = "\n";

// As the log prints addresses: the full width of a pointer, upper case.
constexpr std::size_t AddressDigits = 2 * sizeof(uintptr_t);

}  // namespace

void reportFaultLine(uintptr_t faultAddress) noexcept
{
    char address[AddressDigits + 1];
    for (std::size_t i = 0; i < AddressDigits; ++i)
        address[i] = "0123456789ABCDEF"[(faultAddress >> (4 * (AddressDigits - 1 - i))) & 0xF];
    address[AddressDigits] = '\0';
    writeCrashLogLine(FaultLead, address, FaultTail);
}

void reportCallStackLine(const char *kitLine) noexcept
{
    writeCrashLogLine(CallStackLead, kitLine, CallStackTail);
    outputDebugString(kitLine);
}

void reportInProcessWalkLine() noexcept
{
    writeCrashLogLine("", InProcessWalk, "");
    outputDebugString(InProcessWalk);
    outputDebugString(LineEnd);
}
