// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conformance suite's fixture: the simulated card opened through the
// program's own loader (HUDAQ_LIBRARY points at libhudaq_sim.so) and driven
// with the program's register sequences; the control interface reads back
// what the card saw.

#include "GrabberSequences.h"
#include "HudaqLibrary.h"
#include "RegisterAccess.h"
#include "hudaq_sim_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline constexpr uint64_t NsPerMs = 1000000;

class SimCardTest : public testing::Test {
protected:
    void TearDown() override;

    // Opens a card configured by HUDAQ_SIM = config; the manual clock unless
    // config asks for another. Use with ASSERT_NO_FATAL_FAILURE.
    void open(const std::string &config = "");

    // A register as the program reads it after its next call into the
    // library, when the card has seen every write before.
    uint32_t reg0(uint32_t offset) const
    {
        hudaqSimSync(h);
        return readRegister(card->region0, offset);
    }
    uint32_t reg1(uint32_t offset) const
    {
        hudaqSimSync(h);
        return readRegister(card->region1, offset);
    }
    HudaqSimRegisterStats stats(int region, uint32_t offset) const;
    HudaqSimCounters counters() const;
    int64_t nowMs() const { return hudaqSimNow(h) / int64_t(NsPerMs); }
    void advanceMs(uint64_t ms) const { ASSERT_EQ(hudaqSimAdvance(h, ms * NsPerMs), 0); }
    void advanceFrames(uint32_t frames, int channel = 1) const
    {
        ASSERT_EQ(hudaqSimAdvanceFrames(h, channel, frames), 0);
    }
    void startVideo(bool dualPixel = false) const { writeVideoControl(*card, videoStartWord(dualPixel)); }
    void stopVideo(bool dualPixel = false) const { writeVideoControl(*card, videoStopWord(dualPixel)); }

    // One transfer as the program makes it: descriptor at offset 0, waits of
    // what is left of the budget, counted on the card's clock (auto-advance
    // for this thread alone), the clean-up writes. The pixels, or null.
    const uint32_t *transfer(uint32_t frameId, uint32_t byteCount, uint32_t budgetMs = 1000) const;
    // The frame the card holds, transferred whole.
    const uint32_t *transferCurrent() const;
    // The last descriptor the card read.
    HudaqSimDescriptorRecord lastDescriptor() const;

    const HudaqLibrary &lib = hudaqLibrary();
    HUDAQHANDLE h = 0;
    const DeviceResources *card = nullptr;
    uint64_t bus = 0;
    void *host = nullptr;
    uint32_t bufferSize = 0;
};
