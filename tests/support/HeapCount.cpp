// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapCount.h"

// glibc's own allocator under the names the program replaces.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *memory, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Initial-exec TLS of the executable: reading it allocates nothing.
thread_local HeapCount counted;

// Counts the request before it is served, so a failed allocation still counts. A realloc adds its
// whole new size, not the growth, and nothing is subtracted on free. A request of 65536 bytes is
// large, one of 65535 is not.
void count(std::size_t size)
{
    ++counted.allocations;
    counted.bytes += size;
    if (size >= LargeAllocation)
        ++counted.large;
}

}  // namespace

HeapCount heapCount() { return counted; }

extern "C" {

void *malloc(std::size_t size)
{
    count(size);
    // Calling malloc here would recurse without end.
    return __libc_malloc(size);
}

void *calloc(std::size_t count_, std::size_t size)
{
    count(count_ * size);
    return __libc_calloc(count_, size);
}

void *realloc(void *memory, std::size_t size)
{
    count(size);
    return __libc_realloc(memory, size);
}

void *memalign(std::size_t alignment, std::size_t size)
{
    count(size);
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    count(size);
    // Goes straight to glibc, since passing through memalign above would count the request twice.
    return __libc_memalign(alignment, size);
}

}  // extern "C"
