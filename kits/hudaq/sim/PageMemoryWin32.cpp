// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageMemory.h"

#include <windows.h>

namespace hudaqsim {

void *allocatePages(std::size_t bytes) noexcept
{
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void freePages(void *pages, std::size_t) noexcept
{
    VirtualFree(pages, 0, MEM_RELEASE);
}

void populatePages(void *pages, std::size_t bytes) noexcept
{
    // Committed pages get memory at their first write: an atomic write of
    // nothing into each one, which keeps what is there. VirtualLock would
    // fail for a buffer larger than the working set's small minimum.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto *bytesAt = static_cast<char *>(pages);
    for (std::size_t at = 0; at < bytes; at += system.dwPageSize)
        InterlockedOr(reinterpret_cast<volatile LONG *>(bytesAt + at), 0);
}

}  // namespace hudaqsim
