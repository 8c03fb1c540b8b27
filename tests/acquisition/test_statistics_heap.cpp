// SPDX-License-Identifier: GPL-3.0-or-later
// The interrupt thread's statistics path allocates nothing, from the first
// interrupt of a run (which clears the previous run's data) on.

#include "ChannelStatistics.h"
#include "HeapCount.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ChannelStatisticsHeap, AnInterruptAllocatesNothing)
{
    const auto channel = std::make_unique<ChannelStatistics>();
    for (int run = 0; run < 2; ++run) {
        channel->beginRun();
        const HeapCount start = heapCount();
        int64_t t = 0;
        // Past the ring's end and through several seconds of late intervals.
        for (int i = 0; i < 10000; ++i)
            channel->interrupt(t += (i % 100 == 99 ? 100000000 : 33333333));
        EXPECT_EQ(heapCountSince(start).allocations, 0);
        EXPECT_GT(channel->late(), 0u);
    }
}
