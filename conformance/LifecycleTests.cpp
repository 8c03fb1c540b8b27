// SPDX-License-Identifier: GPL-3.0-or-later
// The card opened, started, stopped and closed again and again.

#include "ConformanceAreas.h"
#include "HudaqArguments.h"
#include "ProcessResources.h"
#include "TestCard.h"

namespace conformance {

namespace {

// One cycle on a card of its own; empty when it worked.
std::string cycle(TestCard &card)
{
    card.handle = card.library.openDevice(HUDAQ_OPEN_NAME, HUDAQ_OPEN_ORDER, HUDAQ_OPEN_FLAGS);
    if (card.handle == 0)
        return "HudaqOpenDevice gave 0: " + card.lastError();
    std::string problem;
    // A card without usable resources fails the cycle, but the handle is still closed below, so a
    // failed cycle leaves nothing open either.
    if (const DeviceResources *regs = card.registers()) {
        const LiveFrame frame = liveFrame(card, *regs);
        // The stop word goes out even when no interrupt came, so that the device is not closed
        // with video still started.
        writeVideoControl(*regs, videoStopWord(false));
        if (!frame.live)
            problem = "no channel 1 interrupt within " + std::to_string(FirstInterruptMs) + " ms of the start word";
    } else {
        problem = "no usable resources: " + card.lastError();
    }
    card.library.closeDevice(card.handle);
    card.handle = 0;
    return problem;
}

}  // namespace

Result testCycles(TestCard &card)
{
    // The suite's own handle is closed first, so that each cycle opens the card afresh and not
    // beside a handle already open.
    card.library.closeDevice(card.handle);
    card.handle = 0;
    std::string problem;
    uint32_t done = 0;
    ProcessResources before;
    // The count goes up after a failing cycle too, before the loop tests the problem: a failure in
    // the very first cycle leaves done at 1, which is the number the message gives.
    for (; done < LifecycleWarmUp + LifecycleCycles && problem.empty(); ++done) {
        // The baseline is taken after the warm-up cycles, so what is set up once and then kept
        // does not count as growth.
        if (done == LifecycleWarmUp)
            before = processResources();
        problem = cycle(card);
    }
    // Counted before the card is opened again: both samples are taken with the handle closed, and
    // an open card's resources would otherwise look like growth.
    const ProcessResources after = processResources();
    // The suite goes on with a card of its own.
    card.handle = card.library.openDevice(HUDAQ_OPEN_NAME, HUDAQ_OPEN_ORDER, HUDAQ_OPEN_FLAGS);
    // This must come before the comparison, since a failure during warm-up leaves the baseline at
    // its zeros.
    if (!problem.empty())
        return Result::fail("cycle " + std::to_string(done) + ": " + problem);
    const struct {
        const char *name;
        const char *key;
        long before, after, limit;
    } counts[] = {{"descriptors", "descriptor_growth", before.descriptors, after.descriptors, LifecycleGrowthLimit},
                  {"mappings", "mapping_growth", before.mappings, after.mappings, LifecycleGrowthLimit},
                  {"mapped KiB", "mapped_kib_growth", before.mappedKiB, after.mappedKiB, LifecycleGrowthKiB},
                  {"threads", "thread_growth", before.threads, after.threads, LifecycleGrowthLimit}};
    std::vector<Figure> figures;
    std::string seen = "over " + std::to_string(LifecycleCycles) + " cycles:";
    bool grew = false;
    for (const auto &c : counts) {
        figures.push_back({c.key, double(c.after - c.before)});
        seen += std::string(c.name == counts[0].name ? " " : ", ") + c.name + " " + std::to_string(c.before) + " to " +
                std::to_string(c.after);
        // Growth equal to the limit still passes. The counts are signed, so one that shrank gives
        // a negative figure and passes as well.
        grew = grew || c.after - c.before > c.limit;
    }
    return grew ? Result::fail(seen, figures) : Result::ok(seen, figures);
}

}  // namespace conformance
