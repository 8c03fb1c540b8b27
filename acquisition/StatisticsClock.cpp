// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsClock.h"

#include <atomic>
#include <chrono>

namespace {

int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Atomic, so a read during a replacement gets either the old or the new function; relaxed order
// makes no other writes visible along with the pointer.
std::atomic<NanosecondSource> source{&steadyNow};

}  // namespace

int64_t statisticsNow() { return source.load(std::memory_order_relaxed)(); }

void setStatisticsClock(NanosecondSource replacement)
{
    source.store(replacement ? replacement : &steadyNow, std::memory_order_relaxed);
}
