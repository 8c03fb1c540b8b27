// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageMemory.h"

#include <sys/mman.h>

namespace hudaqsim {

void *allocatePages(std::size_t bytes) noexcept
{
    void *pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void freePages(void *pages, std::size_t bytes) noexcept
{
    munmap(pages, bytes);
}

void populatePages(void *pages, std::size_t bytes) noexcept
{
    // A kernel without it leaves the pages to the first transfer.
    madvise(pages, bytes, MADV_POPULATE_WRITE);
}

}  // namespace hudaqsim
