// SPDX-License-Identifier: GPL-3.0-or-later
// The device library's five functions as the program relies on them.

#include "ConformanceAreas.h"
#include "GrabberRegisters.h"
#include "HudaqArguments.h"
#include "TestCard.h"

#include <algorithm>
#include <cstdio>

namespace conformance {

Result testOpen(TestCard &card)
{
    const HUDAQHANDLE absent = card.library.openDevice(HUDAQ_OPEN_NAME, AbsentCardOrder, HUDAQ_OPEN_FLAGS);
    if (absent != 0) {
        card.library.closeDevice(absent);
        return Result::fail("HudaqOpenDevice gave handle " + std::to_string(absent) + " for card number " +
                            std::to_string(AbsentCardOrder) + ", which is not there");
    }
    return Result::ok("handle " + std::to_string(card.handle) + " for the first card, 0 for card number " +
                          std::to_string(AbsentCardOrder),
                      {{"handle", double(card.handle)}});
}

Result testResources(TestCard &card)
{
    const DeviceResources *regs = card.registers();
    if (!regs)
        return Result::fail("no usable record: " + card.lastError());
    if (regs->regionCount < 2)
        return Result::fail("the record names " + std::to_string(regs->regionCount) + " regions");
    const uintptr_t misaligned =
        (reinterpret_cast<uintptr_t>(regs->region0) | reinterpret_cast<uintptr_t>(regs->region1)) % sizeof(uint32_t);
    if (misaligned != 0)
        return Result::fail("a region is not 4-byte aligned");
    return Result::ok("region0 " + std::to_string(regs->region0Size) + " bytes (" +
                          std::to_string(REGION0_USED_BYTES) + " used), region1 " +
                          std::to_string(regs->region1Size) + " bytes (" + std::to_string(REGION1_USED_BYTES) +
                          " used)",
                      {{"region0_bytes", double(regs->region0Size)}, {"region1_bytes", double(regs->region1Size)}});
}

Result testDmaInfo(TestCard &card)
{
    DmaBuffer buffer;
    if (!card.dmaBuffer(buffer))
        return Result::fail("HudaqGetDMAinfo gave no usable buffer: " + card.lastError());
    const uint64_t host = reinterpret_cast<uintptr_t>(buffer.host);
    if (buffer.busAddress % PageBytes != host % PageBytes)
        return Result::fail("bus address " + hex(buffer.busAddress) + " and host address " + hex(host) +
                            " differ within a page");
    return Result::ok(std::to_string(buffer.size) + " bytes at bus address " + hex(buffer.busAddress),
                      {{"buffer_bytes", double(buffer.size)}, {"bus_address", double(buffer.busAddress)}});
}

Result testBadHandle(TestCard &card)
{
    const HUDAQHANDLE bad = card.handle + 0x1000;
    const Clock::time_point start = Clock::now();
    const int result = card.library.waitForIrq(bad, BadHandleWaitMs, HUDAQ_WAIT_FLAGS);
    const double elapsed = msSince(start);
    if (result >= 0)
        return Result::fail("a wait on handle " + std::to_string(bad) + " (not open) returned " +
                                std::to_string(result) + " after " + ms(elapsed),
                            {{"result", double(result)}, {"elapsed_ms", elapsed}});
    return Result::ok("returned " + std::to_string(result) + " after " + ms(elapsed),
                      {{"result", double(result)}, {"elapsed_ms", elapsed}});
}

Result testWaitTimeout(TestCard &card)
{
    double shortest = 1e300, longest = 0;
    for (uint32_t i = 0; i < TimeoutWaits; ++i) {
        const Clock::time_point start = Clock::now();
        const int result = card.wait(TimeoutWaitMs);
        const double elapsed = msSince(start);
        shortest = std::min(shortest, elapsed);
        longest = std::max(longest, elapsed);
        const std::string which = "wait " + std::to_string(i + 1) + " of " + std::to_string(TimeoutWaits) +
                                  " (time-out " + std::to_string(TimeoutWaitMs) + " ms)";
        if (result != 0)
            return Result::fail(which + " returned " + std::to_string(result) + " after " + ms(elapsed) +
                                    " with no interrupt due",
                                {{"result", double(result)}, {"elapsed_ms", elapsed}});
        if (elapsed < TimeoutWaitMs - WaitEarlyToleranceMs)
            return Result::fail(which + " returned 0 after " + ms(elapsed) + ", " + ms(TimeoutWaitMs - elapsed) +
                                    " early",
                                {{"elapsed_ms", elapsed}});
        if (elapsed > TimeoutWaitMs + WaitLateToleranceMs)
            return Result::fail(which + " returned 0 after " + ms(elapsed) + ", " + ms(elapsed - TimeoutWaitMs) +
                                    " late",
                                {{"elapsed_ms", elapsed}});
    }
    return Result::ok(std::to_string(TimeoutWaits) + " waits of " + std::to_string(TimeoutWaitMs) +
                          " ms returned 0 after " + ms(shortest) + " to " + ms(longest),
                      {{"shortest_ms", shortest}, {"longest_ms", longest}});
}

Result testNoSpuriousWake(TestCard &card)
{
    const DeviceResources *regs = card.registers();
    for (uint32_t i = 0; i < QuietWaits; ++i) {
        const Clock::time_point start = Clock::now();
        const int result = card.wait(QuietWaitMs);
        const double elapsed = msSince(start);
        const uint32_t bits = readFrameInterrupts(*regs);
        if (result == 1)
            return Result::fail("wait " + std::to_string(i + 1) + " of " + std::to_string(QuietWaits) +
                                    " returned 1 after " + ms(elapsed) + " with video stopped and no transfer " +
                                    "(IRQ_STATUS frame bits " + hex(bits) + ")",
                                {{"elapsed_ms", elapsed}});
    }
    return Result::ok(std::to_string(QuietWaits) + " waits of " + std::to_string(QuietWaitMs) +
                      " ms with nothing due all returned 0");
}

Result testReopen(TestCard &card)
{
    card.library.closeDevice(card.handle);
    card.handle = card.library.openDevice(HUDAQ_OPEN_NAME, HUDAQ_OPEN_ORDER, HUDAQ_OPEN_FLAGS);
    if (card.handle == 0)
        return Result::fail("HudaqOpenDevice gave 0 after HudaqCloseDevice: " + card.lastError());
    DmaBuffer buffer;
    if (!card.registers() || !card.dmaBuffer(buffer))
        return Result::fail("handle " + std::to_string(card.handle) +
                            " of the card opened again has no usable resources or DMA buffer: " + card.lastError());
    const DeviceResources &regs = *card.registers();
    const LiveFrame frame = liveFrame(card, regs);
    if (!frame.live)
        return Result::fail("the card opened again (handle " + std::to_string(card.handle) +
                            ") raised no channel 1 interrupt within " + std::to_string(FirstInterruptMs) +
                            " ms of the start word");
    return Result::ok("opened again as handle " + std::to_string(card.handle) + ", frames come",
                      {{"handle", double(card.handle)}});
}

}  // namespace conformance
