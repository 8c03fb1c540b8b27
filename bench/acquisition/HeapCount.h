#pragma once
// Heap allocations of the calling thread, counted by this program's own
// malloc, calloc, realloc and memalign, which every library it loads (Qt's
// pictures and pixmaps, operator new) allocates through.

#include <cstddef>

struct HeapCount {
    long allocations = 0;
    long large = 0;  // of LargeAllocation bytes or more: picture-sized
    std::size_t bytes = 0;
};

inline constexpr std::size_t LargeAllocation = 64 * 1024;

HeapCount heapCount();
