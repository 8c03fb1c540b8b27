// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frames the card remembers (the last 256, by their descriptions) and a
// small cache of rendered pictures, so that each frame is rendered at most
// once however often it is transferred, and only when a transfer needs it.
// Not thread-safe; the card model serialises the calls.

#include "hudaq_sim_control.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hudaqsim {

struct RecordedFrame {
    uint64_t serial;  // unique, unlike identifiers under the stuckid fault
    HudaqSimFrameInfo info;
};

class FrameHistory {
public:
    // The first frame must be recorded before anything else is asked.
    void record(const HudaqSimFrameInfo &info);
    const RecordedFrame &current() const { return ring_[newest_]; }
    // The newest remembered frame with this identifier, or null.
    const RecordedFrame *find(uint32_t frameId) const;

    // The frame's pixels (width * height words), valid until the next call.
    const uint32_t *pixels(const RecordedFrame &frame);
    uint64_t rendered() const { return rendered_; }
    // Makes room for pictures of words words ahead of time, so that the
    // first renders do not pay for fresh memory.
    void reserve(size_t words);
    // Takes the frame's picture, rendered elsewhere, into the cache in place
    // of the older picture other than keep's; picture gets that one's memory.
    void adopt(const RecordedFrame &frame, std::vector<uint32_t> &picture, uint64_t keep);

    static constexpr size_t Length = 256;

private:
    struct Slot {
        uint64_t serial = UINT64_MAX;
        std::vector<uint32_t> pixels;
    };

    std::array<RecordedFrame, Length> ring_{};
    size_t size_ = 0;
    size_t newest_ = 0;
    uint64_t nextSerial_ = 0;
    // Two pictures: the one a transfer takes again and the next one.
    std::array<Slot, 2> cache_;
    size_t nextSlot_ = 0;
    uint64_t rendered_ = 0;
};

}  // namespace hudaqsim
