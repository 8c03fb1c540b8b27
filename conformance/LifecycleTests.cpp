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
    if (const DeviceResources *regs = card.registers()) {
        const LiveFrame frame = liveFrame(card, *regs);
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
    card.library.closeDevice(card.handle);
    card.handle = 0;
    std::string problem;
    uint32_t done = 0;
    ProcessResources before;
    for (; done < LifecycleWarmUp + LifecycleCycles && problem.empty(); ++done) {
        if (done == LifecycleWarmUp)
            before = processResources();
        problem = cycle(card);
    }
    const ProcessResources after = processResources();
    // The suite goes on with a card of its own.
    card.handle = card.library.openDevice(HUDAQ_OPEN_NAME, HUDAQ_OPEN_ORDER, HUDAQ_OPEN_FLAGS);
    if (!problem.empty())
        return Result::fail("cycle " + std::to_string(done) + ": " + problem);
    const long growth[] = {after.descriptors - before.descriptors, after.mappings - before.mappings,
                           after.threads - before.threads};
    const std::vector<Figure> figures{{"descriptor_growth", double(growth[0])},
                                      {"mapping_growth", double(growth[1])},
                                      {"thread_growth", double(growth[2])}};
    const std::string seen = "over " + std::to_string(LifecycleCycles) + " cycles: descriptors " +
                             std::to_string(before.descriptors) + " to " + std::to_string(after.descriptors) +
                             ", mappings " + std::to_string(before.mappings) + " to " +
                             std::to_string(after.mappings) + ", threads " + std::to_string(before.threads) + " to " +
                             std::to_string(after.threads);
    for (long g : growth)
        if (g > LifecycleGrowthLimit)
            return Result::fail(seen, figures);
    return Result::ok(seen, figures);
}

}  // namespace conformance
