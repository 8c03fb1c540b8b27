// SPDX-License-Identifier: GPL-3.0-or-later
#include "MillisecondClock.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<MillisecondSource> replacedSource{nullptr};

uint32_t steadyMilliseconds()
{
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    // The low 32 bits of the count, as the budget arithmetic expects.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count());
}

}  // namespace

uint32_t millisecondClock()
{
    const MillisecondSource source = replacedSource.load(std::memory_order_acquire);
    return source ? source() : steadyMilliseconds();
}

void setMillisecondSource(MillisecondSource source)
{
    replacedSource.store(source, std::memory_order_release);
}
