// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acquisition engine on the simulated card (manual clock): frames made
// one at a time and handled by the engine's interrupt thread, polls made by
// the test as the window's timer makes them, transfers and statistics timed
// on the card's clock, so that every run takes the same course however busy
// the machine.

#include "Acquisition.h"
#include "CardClock.h"
#include "InterruptThreadWait.h"
#include "LogCapture.h"
#include "SimCardTest.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A log line's level and text.
using LoggedLine = LogCapture::Line;

class EngineRun : public SimCardTest {
protected:
    void TearDown() override;

    // The card configured by config, video started and a run begun, the
    // interrupt thread in its first wait.
    void begin(const std::string &config);
    // The card configured by config (manual clock), video started with the
    // engine fetching on each channel 1 interrupt and channel 1 expected at
    // rate1; the statistics on the card's clock from the card's opening.
    void beginFetchingOnInterrupt(const std::string &config, std::optional<double> rate1);
    // One frame of the channel (with channel 1, channel 2's too when due by
    // then), raised while the interrupt thread waits and handled by it.
    void frame(int channel = 1) const;
    // Until the interrupt thread waits again: its passes are done.
    void awaitIrqWait() const { ::awaitIrqWait(h); }
    PolledFrame poll() { return engine->pollFrame(); }
    // frames frames, each polled once.
    void framesPolled(int frames);
    // frames1 frames of channel 1, each polled once, with the frames of
    // channel 2 due on the way each handled at its own time (rates in frames
    // per second, as configured).
    void bothChannelsPolled(int frames1, int rate1, int rate2);
    StatisticsSnapshot end();

    // The log lines since the last call.
    std::vector<LoggedLine> lines() { return capture.takeTexts(); }

    std::unique_ptr<Acquisition> engine;
    std::optional<CardClock> clock;
    LogCapture capture;
};
