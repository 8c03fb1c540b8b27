// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory in whole pages straight from the system, zero-filled, that costs
// nothing until it is touched: the register regions and the DMA buffer.

#include <cstddef>

namespace hudaqsim {

// Null when the system has no room.
void *allocatePages(std::size_t bytes) noexcept;
void freePages(void *pages, std::size_t bytes) noexcept;
// Backs every page with memory now, contents kept, so that later writes take
// no page faults; where the system cannot, the pages stay as they are.
void populatePages(void *pages, std::size_t bytes) noexcept;

}  // namespace hudaqsim
