// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameHistory.h"

#include "TestPattern.h"

namespace hudaqsim {

// Keeps a ring of recorded frames, each under a new serial, and apart from it a cache of pictures
// whose slots are reused in turn. A frame ID finds the record, and the record's serial finds its
// picture, which was either adopted ready-made or is drawn on the first request.
void FrameHistory::record(const HudaqSimFrameInfo &info)
{
    newest_ = size_ == 0 ? 0 : (newest_ + 1) % Length;
    if (size_ < Length)
        ++size_;
    ring_[newest_] = {nextSerial_++, info};
}

const RecordedFrame *FrameHistory::find(uint32_t frameId) const
{
    for (size_t i = 0; i < size_; ++i) {
        // Goes from the newest back, so a repeated frame ID gives the latest record. Adding Length
        // first keeps the unsigned difference from wrapping.
        const RecordedFrame &f = ring_[(newest_ + Length - i) % Length];
        if (f.info.frameId == frameId)
            return &f;
    }
    return nullptr;
}

void FrameHistory::reserve(size_t words)
{
    for (Slot &slot : cache_)
        if (slot.pixels.size() < words)
            slot.pixels.resize(words);
}

void FrameHistory::adopt(const RecordedFrame &frame, std::vector<uint32_t> &picture, uint64_t keep)
{
    // Passes over the slot that holds the picture of serial keep, so its pixels stay intact.
    if (cache_[nextSlot_].serial == keep)
        nextSlot_ = (nextSlot_ + 1) % cache_.size();
    Slot &slot = cache_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % cache_.size();
    // The caller gets the slot's old buffer back in exchange, so no pixels are copied.
    slot.pixels.swap(picture);
    slot.serial = frame.serial;
    ++rendered_;
}

const uint32_t *FrameHistory::pixels(const RecordedFrame &frame)
{
    for (const Slot &slot : cache_)
        if (slot.serial == frame.serial)
            return slot.pixels.data();
    Slot &slot = cache_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % cache_.size();
    // Grows only for a larger frame than ever before; never shrinks.
    const size_t words = size_t(frame.info.width) * frame.info.height;
    if (slot.pixels.size() < words)
        slot.pixels.resize(words);
    renderFrame(frame.info, slot.pixels.data());
    slot.serial = frame.serial;
    ++rendered_;
    return slot.pixels.data();
}

}  // namespace hudaqsim
