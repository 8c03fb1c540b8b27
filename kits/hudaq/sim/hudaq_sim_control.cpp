// SPDX-License-Identifier: GPL-3.0-or-later
// The control interface of the simulated card, for tests: a thin C layer
// over the card model.

#pragma GCC visibility push(default)
#include "hudaq_sim_control.h"
#pragma GCC visibility pop

#include "DeviceTable.h"
#include "FrameStamp.h"
#include "SimFaults.h"
#include "SimRegisters.h"
#include "TestPattern.h"

using namespace hudaqsim;

extern "C" {

int hudaqSimSync(HUDAQHANDLE h)
{
    // sync() yields no result to pass on, so the lambda supplies the 0 that tells success from the
    // fallback -1.
    return withCard(h, -1, [](CardModel &card) {
        card.sync();
        return 0;
    });
}

int64_t hudaqSimNow(HUDAQHANDLE h)
{
    // The fallback is widened to int64_t so that it has the type of the function's result.
    return withCard(h, int64_t(-1), [](CardModel &card) { return card.now(); });
}

int hudaqSimAdvance(HUDAQHANDLE h, uint64_t ns)
{
    return withCard(h, -1, [&](CardModel &card) { return card.advance(ns); });
}

int hudaqSimAdvanceFrames(HUDAQHANDLE h, int channel, uint32_t frames)
{
    return withCard(h, -1, [&](CardModel &card) { return card.advanceFrames(channel, frames); });
}

int hudaqSimSetAutoAdvance(HUDAQHANDLE h, uint32_t threads)
{
    return withCard(h, -1, [&](CardModel &card) { return card.setAutoAdvance(threads); });
}

int hudaqSimWaiters(HUDAQHANDLE h)
{
    return withCard(h, -1, [](CardModel &card) { return card.waiters(); });
}

int hudaqSimRegisterCount(void) { return SimRegCount; }

int hudaqSimRegisterInfo(int index, HudaqSimRegisterInfo *info)
{
    // Valid indexes run from 0 to SimRegCount - 1. No handle is needed, as the table is the same
    // for every card.
    if (index < 0 || index >= SimRegCount || !info)
        return -1;
    // The region and offset copied out here are the pair that hudaqSimRegisterStats takes to name
    // a register.
    const SimRegister &r = simRegisters[size_t(index)];
    *info = {r.name, r.region, r.offset};
    return 0;
}

int hudaqSimRegisterStats(HUDAQHANDLE h, int region, uint32_t offset, HudaqSimRegisterStats *stats)
{
    return withCard(h, -1, [&](CardModel &card) {
        // The null test comes first, so the card is never asked to fill a missing struct. Its true
        // or false becomes 0 or -1.
        return stats && card.registerStats(region, offset, stats) ? 0 : -1;
    });
}

int hudaqSimResetRegisterStats(HUDAQHANDLE h)
{
    return withCard(h, -1, [](CardModel &card) {
        card.resetRegisterStats();
        return 0;
    });
}

int hudaqSimRaiseIrq(HUDAQHANDLE h, uint32_t bits)
{
    return withCard(h, -1, [&](CardModel &card) {
        card.raiseIrq(bits);
        return 0;
    });
}

int hudaqSimGetCounters(HUDAQHANDLE h, HudaqSimCounters *counters)
{
    return withCard(h, -1, [&](CardModel &card) {
        // Tested before the counters are fetched, so a null pointer ends in -1 like a bad handle.
        if (!counters)
            return -1;
        *counters = card.counters();
        return 0;
    });
}

int hudaqSimDescriptors(HUDAQHANDLE h, HudaqSimDescriptorRecord *records, int max)
{
    return withCard(h, -1, [&](CardModel &card) { return records ? card.descriptors(records, max) : -1; });
}

int hudaqSimSetFaults(HUDAQHANDLE h, uint32_t faults)
{
    return withCard(h, -1, [&](CardModel &card) {
        // One unknown bit rejects the whole mask and leaves the card's faults as they were. If the
        // known bits were 0x7, a mask of 0x9 would leave 0x8 here and return -1.
        if (faults & ~allFaults())
            return -1;
        card.setFaults(faults);
        return 0;
    });
}

int64_t hudaqSimFaults(HUDAQHANDLE h)
{
    // The 64-bit result has room for an unsigned 32-bit mask beside the -1 of a failure.
    return withCard(h, int64_t(-1), [](CardModel &card) { return int64_t(card.faults()); });
}

int hudaqSimFrameInfo(HUDAQHANDLE h, uint32_t frameId, HudaqSimFrameInfo *info)
{
    return withCard(h, -1, [&](CardModel &card) { return info && card.frameInfo(frameId, info) ? 0 : -1; });
}

int hudaqSimCurrentFrame(HUDAQHANDLE h, HudaqSimFrameInfo *info)
{
    return withCard(h, -1, [&](CardModel &card) {
        if (!info)
            return -1;
        *info = card.currentFrame();
        return 0;
    });
}

int hudaqSimRenderFrame(const HudaqSimFrameInfo *info, void *pixels, size_t bytes)
{
    // validFrame has to pass before info->width is used as a divisor. Dividing the buffer size,
    // instead of multiplying width by height, cannot overflow. For 640 x 480, 1228800 bytes give
    // 480 rows and pass; one byte less gives 479 and is refused.
    if (!info || !pixels || !validFrame(*info) || bytes / 4 / info->width < info->height)
        return -1;
    renderFrame(*info, static_cast<uint32_t *>(pixels));
    return 0;
}

HudaqSimStampCheck hudaqSimReadStamp(const void *pixels, uint32_t width, uint32_t height,
                                     HudaqSimStamp *stamp)
{
    // The result is an enumeration, so a null picture is reported as one without a stamp, not as
    // -1.
    if (!pixels)
        return HUDAQ_SIM_STAMP_MISSING;
    return readStamp(static_cast<const uint32_t *>(pixels), width, height, stamp);
}

}  // extern "C"
