// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessResources.h"

#include <windows.h>
#include <tlhelp32.h>

namespace conformance {

namespace {

long handles()
{
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? long(count) : 0;
}

// Allocations of the address space (each VirtualAlloc or mapped view).
long allocations()
{
    long count = 0;
    const char *address = nullptr;
    MEMORY_BASIC_INFORMATION info;
    while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
        if (info.State != MEM_FREE && info.BaseAddress == info.AllocationBase)
            ++count;
        address = static_cast<const char *>(info.BaseAddress) + info.RegionSize;
    }
    return count;
}

long threads()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

}  // namespace

ProcessResources processResources() { return {handles(), allocations(), threads()}; }

}  // namespace conformance
