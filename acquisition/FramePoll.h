// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One poll of the card for a new frame, as the frame timer (or a channel 1
// interrupt) runs it: the frame's size and identifier read, a new frame
// fetched by DMA, copied into the pictures and verified against its stamp,
// every step counted in the run's statistics. Showing and storing it are the
// caller's.

#include "FramePictures.h"
#include "FrameStatistics.h"
#include "GrabberSequences.h"
#include "hudaq.h"

#include <cstdint>
#include <optional>

struct PolledFrame {
    // The poll got past the identifier tests: the frame is to be stored,
    // with its pixels or, when nothing was fetched, without.
    bool toStore = false;
    FrameSize size{};
    // The fetched pixels (the device library's DMA buffer), now also in
    // image; null when nothing was fetched.
    const void *pixels = nullptr;
    uint32_t frameId = 0;
    // With statistics: what the fetched frame turned out to be.
    std::optional<FrameCheck> check;
};

// The pixel bytes of a frame of that size (width x height x 4) when it can be
// fetched: the count fits in 32 bits and, when the DMA buffer's size is
// known, in the buffer behind the descriptor at its start.
std::optional<uint32_t> fetchableBytes(FrameSize size, std::optional<uint32_t> bufferSize);

// lastFrameId is the identifier of the previous poll that got past the
// same-frame test, and is updated; frameCount only appears in the load line.
// pictures (when given) are fitted to the frame's size before the identifier
// is read; a frame that cannot be fetched (its byte count beyond 32 bits or
// the DMA buffer) is refused with one level 2 (E) line instead, and the
// pictures left as they were. statistics, when given, counts the poll and
// verifies a fetched frame.
PolledFrame pollFrame(HUDAQHANDLE device, uint32_t &lastFrameId, uint32_t frameCount, FramePictures *pictures,
                      FrameStatistics *statistics = nullptr);
