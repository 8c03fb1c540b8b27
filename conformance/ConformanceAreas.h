// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test functions of each area (one file each), and the limits their
// rules state, for the table's texts.

#include "ConformanceStatus.h"

#include <cstdint>

namespace conformance {

struct TestCard;

// ---- library (LibraryTests.cpp) ----
inline constexpr int AbsentCardOrder = 1000;        // no machine holds that many cards
inline constexpr uint32_t PageBytes = 4096;         // bus and host addresses agree within a page
inline constexpr uint32_t BadHandleWaitMs = 50;
inline constexpr uint32_t TimeoutWaitMs = 200;
inline constexpr uint32_t TimeoutWaits = 3;
inline constexpr double WaitEarlyToleranceMs = 5;   // clock granularity
inline constexpr double WaitLateToleranceMs = 250;  // a loaded host's wake-up
inline constexpr uint32_t QuietWaitMs = 40;
inline constexpr uint32_t QuietWaits = 5;
Result testOpen(TestCard &card);
Result testResources(TestCard &card);
Result testDmaInfo(TestCard &card);
Result testBadHandle(TestCard &card);
Result testWaitTimeout(TestCard &card);
Result testNoSpuriousWake(TestCard &card);
Result testReopen(TestCard &card);

// ---- interrupts (InterruptTests.cpp) ----
inline constexpr uint32_t StickyInterrupts = 3;
inline constexpr uint32_t StickyWaitMs = 500;
inline constexpr uint32_t StopSettleMs = 500;  // after the stop word, before acknowledging
inline constexpr uint32_t WakeThreads = 3;
inline constexpr uint32_t WakeWaitMs = 2000;
inline constexpr uint32_t WakeSettleMs = 250;  // for the waiters to be inside their waits
Result testSticky(TestCard &card);
Result testAcknowledge(TestCard &card);
Result testAcknowledgeOne(TestCard &card);
Result testWakeAll(TestCard &card);

// ---- video (VideoTests.cpp) ----
inline constexpr uint32_t VideoWindowMs = 1000;
inline constexpr uint32_t MinWindowInterrupts = 5;
inline constexpr double GapFactor = 6;        // longest gap against the mean interval
inline constexpr uint32_t StopPeriods = 2;
inline constexpr uint32_t StopQuietMs = 500;
Result testFormat(TestCard &card);
Result testStart(TestCard &card);
Result testFrameId(TestCard &card);
Result testStop(TestCard &card);
Result testDualPixel(TestCard &card);

// ---- DMA (DmaTests.cpp) ----
inline constexpr uint32_t GuardBytes = 4096;
inline constexpr uint32_t FillTransfers = 3;
inline constexpr uint32_t TransfersInARow = 1000;
Result testTransfer(TestCard &card);
Result testFill(TestCard &card);
Result testGuard(TestCard &card);
Result testFrameFetched(TestCard &card);
Result testDoneClears(TestCard &card);
Result testBadTag(TestCard &card);
Result testCarry(TestCard &card);
Result testThousand(TestCard &card);

// ---- payload (PayloadTests.cpp) ----
inline constexpr uint32_t PrbsFrames = 30;
Result testPrbs(TestCard &card);

// ---- lifecycle (LifecycleTests.cpp) ----
inline constexpr uint32_t LifecycleCycles = 100;
inline constexpr uint32_t LifecycleWarmUp = 3;
inline constexpr long LifecycleGrowthLimit = 5;     // far below one per 10 cycles
inline constexpr long LifecycleGrowthKiB = 1024;   // far below a page per cycle
Result testCycles(TestCard &card);

}  // namespace conformance
