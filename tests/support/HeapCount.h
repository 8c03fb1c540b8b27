// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Heap allocations of the calling thread, counted by this program's own
// malloc, calloc, realloc and memalign, which every library it loads (Qt's
// pictures and pixmaps, operator new) allocates through; on Windows only
// the program's own operator new (HeapCountWin32.cpp).

#include <cstddef>

struct HeapCount {
    long allocations = 0;
    long large = 0;  // of LargeAllocation bytes or more: picture-sized
    std::size_t bytes = 0;

    HeapCount &operator+=(const HeapCount &other)
    {
        allocations += other.allocations;
        large += other.large;
        bytes += other.bytes;
        return *this;
    }
};

inline constexpr std::size_t LargeAllocation = 64 * 1024;

// What the calling thread has allocated so far.
HeapCount heapCount();
// What it has allocated since start.
inline HeapCount heapCountSince(const HeapCount &start)
{
    const HeapCount now = heapCount();
    return {now.allocations - start.allocations, now.large - start.large, now.bytes - start.bytes};
}
