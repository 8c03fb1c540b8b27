// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card as the conformance tests drive it: the open handle through the
// program's loader, what earlier tests measured, and the few steps most
// tests share, each made of the program's own register sequences.

#include "GrabberSequences.h"
#include "HudaqLibrary.h"
#include "LibraryCall.h"
#include "hudaq.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace conformance {

using Clock = std::chrono::steady_clock;

// The milliseconds from start to now.
double msSince(Clock::time_point start);

struct DmaBuffer {
    uint64_t busAddress = 0;
    unsigned char *host = nullptr;
    uint32_t size = 0;
};

struct TestCard {
    explicit TestCard(const HudaqLibrary &library) : library(library) {}

    const HudaqLibrary &library;
    HUDAQHANDLE handle = 0;
    // The call of the device library the test's thread is inside.
    std::atomic<LibraryCall> call{LibraryCall::None};
    // The latest error line of the log (the loader's reason for a refusal).
    std::function<std::string()> lastError;
    // What video.start measured: the mean interval of each channel's
    // interrupts, 0 until then.
    double periodMs[2] = {0, 0};

    // The register regions, or null when the loader gives none.
    const DeviceResources *registers() const { return library.deviceResources(handle); }
    // False when the library gives no DMA buffer the loader accepts.
    bool dmaBuffer(DmaBuffer &buffer) const;
    // One HudaqWaitForIrq as the program makes it.
    int wait(uint32_t timeoutMs) const;
    // A call into the library, after which the card has seen what was
    // written to its registers (as after the program's next call).
    void letCardSee() const { static_cast<void>(registers()); }
};

// Frame bits in IRQ_STATUS, read as the interrupt thread reads them (after
// the card has seen the latest writes).
uint32_t frameBits(const TestCard &card, const DeviceResources &regs);

// Waits, acknowledging nothing, until all of wanted are set in IRQ_STATUS
// or timeoutMs have passed; returns the frame bits last seen.
uint32_t waitForBits(const TestCard &card, const DeviceResources &regs, uint32_t wanted, uint32_t timeoutMs);

// Each channel's interrupts as the interrupt thread handles them, over a
// window: counted, acknowledged, and timed on the host.
struct InterruptLog {
    std::vector<double> times[2];  // ms from the window's start
    uint32_t firstFrameId = 0;
    uint32_t lastFrameId = 0;
    bool wrongFrameId = false;  // a FRAME_ID with the top 16 bits set
};
InterruptLog logInterrupts(const TestCard &card, const DeviceResources &regs, uint32_t windowMs);

// The stop word and the DMA stop, and every frame bit acknowledged: where
// each test begins and ends.
void quietCard(const TestCard &card);

// A live frame to fetch: video started, one channel 1 interrupt waited for
// (and acknowledged), then FRAME_FORMAT and FRAME_ID read as the poll does.
struct LiveFrame {
    bool live = false;  // false: no channel 1 interrupt within the wait
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frameId = 0;
    uint32_t byteCount() const { return width * height * 4; }
};
LiveFrame liveFrame(const TestCard &card, const DeviceResources &regs, bool dualPixel = false);

// How long a test waits for the first interrupt after a start word.
inline constexpr uint32_t FirstInterruptMs = 2000;

// "0x1A2B" for registers and identifiers.
std::string hex(uint64_t value);
// "12.34 ms".
std::string ms(double milliseconds);

}  // namespace conformance
