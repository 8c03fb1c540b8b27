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

// Allocations of the address space (each VirtualAlloc or mapped view), and
// the KiB they hold.
void addressSpace(ProcessResources &resources)
{
    // The walk starts at address 0 and goes from region to region; VirtualQuery fails past the
    // last address a process can use, which ends the loop.
    const char *address = nullptr;
    MEMORY_BASIC_INFORMATION info;
    unsigned long long bytes = 0;
    while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
        // Reserved regions count as well as committed ones, since both take up address space.
        if (info.State != MEM_FREE) {
            bytes += info.RegionSize;
            // One allocation can show as several regions when its pages differ in state or
            // protection. Only the first begins at the allocation's base, so each allocation is
            // counted once.
            if (info.BaseAddress == info.AllocationBase)
                ++resources.mappings;
        }
        address = static_cast<const char *>(info.BaseAddress) + info.RegionSize;
    }
    resources.mappedKiB = long(bytes / 1024);
}

long threads()
{
    // A thread snapshot covers the whole system whatever process is named, hence the test of the
    // owner below.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    long count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

}  // namespace

ProcessResources processResources()
{
    ProcessResources resources;
    resources.descriptors = handles();
    addressSpace(resources);
    resources.threads = threads();
    return resources;
}

}  // namespace conformance
