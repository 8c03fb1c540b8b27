// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegisterAccess.h"

#include <atomic>
#include <cassert>

namespace {

std::atomic<RegisterObserver *> registerObserver{nullptr};

volatile uint32_t *registerWord(volatile void *region, uint32_t offset)
{
    assert(offset % sizeof(uint32_t) == 0);
    return reinterpret_cast<volatile uint32_t *>(static_cast<volatile char *>(region) + offset);
}

}  // namespace

void setRegisterObserver(RegisterObserver *observer)
{
    registerObserver.store(observer, std::memory_order_release);
}

uint32_t readRegister(volatile void *region, uint32_t offset)
{
    const uint32_t value = *registerWord(region, offset);
    // What the card wrote to memory before this register said so (the
    // pixels before DMA_DONE) is read after it.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (RegisterObserver *o = registerObserver.load(std::memory_order_acquire))
        o->registerAccessed(RegisterAccessKind::Read, region, offset, value);
    return value;
}

void writeRegister(volatile void *region, uint32_t offset, uint32_t value)
{
    // What the program wrote to memory before (the descriptor) is visible
    // to the card before the register is.
    std::atomic_thread_fence(std::memory_order_release);
    *registerWord(region, offset) = value;
    if (RegisterObserver *o = registerObserver.load(std::memory_order_acquire))
        o->registerAccessed(RegisterAccessKind::Write, region, offset, value);
}
