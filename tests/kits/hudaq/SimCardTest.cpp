// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimCardTest.h"

#include <cstdlib>

// Everything else in the fixture works on the handle, register block and buffer stored here, so a
// test calls this first. The configuration travels in HUDAQ_SIM, which must be set before
// openDevice. The ASSERTs end only this function, so a caller must check for fatal failures
// itself.
void SimCardTest::open(const std::string &config)
{
    // A config without "clock=" gets the manual clock in front: "width=64" becomes
    // "clock=manual,width=64".
    const std::string full = config.find("clock=") == std::string::npos ? "clock=manual," + config : config;
    setenv("HUDAQ_SIM", full.c_str(), 1);
    ASSERT_TRUE(lib.loaded()) << lib.name();
    h = lib.openDevice("", 1, 0);
    ASSERT_NE(h, 0u) << "HUDAQ_SIM=" << full;
    card = lib.deviceResources(h);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(lib.dmaInfo(h, &bus, &host, &bufferSize), 0);
}

void SimCardTest::TearDown()
{
    // Tests that open several cards call TearDown themselves and then zero h, so the framework's
    // own call closes nothing twice.
    if (h)
        lib.closeDevice(h);
    unsetenv("HUDAQ_SIM");
}

HudaqSimRegisterStats SimCardTest::stats(int region, uint32_t offset) const
{
    HudaqSimRegisterStats s{};
    EXPECT_EQ(hudaqSimRegisterStats(h, region, offset, &s), 0) << "no register at " << offset;
    return s;
}

HudaqSimCounters SimCardTest::counters() const
{
    HudaqSimCounters c{};
    EXPECT_EQ(hudaqSimGetCounters(h, &c), 0);
    return c;
}

const uint32_t *SimCardTest::transfer(uint32_t frameId, uint32_t byteCount, uint32_t budgetMs) const
{
    // Restored below only if this call succeeded.
    const bool manual = hudaqSimSetAutoAdvance(h, 1) == 0;
    startFrameTransfer(*card, host, bus, 0, frameId, byteCount);
    const int64_t start = nowMs();
    bool done = false;
    for (;;) {
        // An unrelated interrupt also ends a wait, so the remainder is recomputed: woken at 33 ms
        // of 1000, the next wait gets 967.
        const int64_t left = int64_t(budgetMs) - (nowMs() - start);
        if (left <= 0) {
            done = frameTransferDone(*card);
            break;
        }
        lib.waitForIrq(h, uint32_t(left), 1);
        if ((done = frameTransferDone(*card)))
            break;
    }
    // The clean-up clears DMA_DONE, so the result is already held in done.
    endFrameTransfer(*card);
    if (manual)
        hudaqSimSetAutoAdvance(h, 0);
    return done ? static_cast<const uint32_t *>(transferredPixels(host, 0)) : nullptr;
}

const uint32_t *SimCardTest::transferCurrent() const
{
    const FrameSize size = readFrameFormat(*card);
    return transfer(readFrameId(*card), size.width * size.height * 4);
}

HudaqSimDescriptorRecord SimCardTest::lastDescriptor() const
{
    HudaqSimDescriptorRecord records[64];
    const int n = hudaqSimDescriptors(h, records, 64);
    EXPECT_GT(n, 0) << "the card read no descriptor";
    return n > 0 ? records[n - 1] : HudaqSimDescriptorRecord{};
}
