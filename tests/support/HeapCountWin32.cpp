// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the DLLs (Qt's among them) allocate through their C run-time's
// malloc, which a program cannot replace, so only the program's own
// operator new is counted here; Qt's pictures and pixmaps are not.
#include "HeapCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local HeapCount counted;

}  // namespace

HeapCount heapCount() { return counted; }

void *operator new(std::size_t size)
{
    ++counted.allocations;
    counted.bytes += size;
    if (size >= LargeAllocation)
        ++counted.large;
    if (void *memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept { std::free(memory); }

void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }
