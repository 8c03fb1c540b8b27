// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The flight recorder's memory: the last seconds of polls, each row with the
// pixels of its frame as the card delivered them. The fetching thread copies
// a fetched frame in as it verifies it (as the engine's pictures, in the
// same pass) and adds the poll's row; nothing is allocated after
// construction, which takes and touches all of the memory at once, so that
// no page is first touched on the fetch path. Rows older than the ring's
// seconds go, and the oldest frames go when the memory is needed.
//
// The recorder's thread holds what it is about to write: a held entry is
// never overwritten, and a frame that finds no room beside the held ones is
// not kept (counted in dropped()), so the fetch path never waits for a disk.

#include "FramePictures.h"
#include "FrameRecord.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace check {

class RecordingRing : public FramePictures, public FrameRecordSink {
public:
    struct Entry {
        FrameRecord row;
        uint64_t offset = 0;  // of the pixels in the ring's memory, in words
        bool pixels = false;  // the frame's row.width x row.height words are kept
    };

    // At most memoryBytes in all, rows of the last seconds.
    RecordingRing(std::chrono::seconds seconds, uint64_t memoryBytes);
    RecordingRing(const RecordingRing &) = delete;
    RecordingRing &operator=(const RecordingRing &) = delete;

    // What the ring took: its rows' and its frames' memory.
    uint64_t memoryBytes() const;
    uint64_t rowCapacity() const { return rowCapacity_; }
    // The rows it holds now.
    uint64_t rows() const;
    // Rows (with their frames) not kept because what was held left no room.
    uint64_t dropped() const;

    // ---- the fetching thread ----
    bool fit(FrameSize size) override;
    bool take(const uint32_t *pixels, stamp::StampReader *reader) override;
    void record(const FrameRecord &row) noexcept override;

    // ---- the recorder's thread ----
    // Holds every entry from the oldest in the ring on, and returns its serial.
    uint64_t hold();
    // Waits until entry serial is there and copies it; false once ended and
    // it will not come. Its pixels stay valid until released.
    bool next(uint64_t serial, Entry &entry);
    const uint32_t *pixels(const Entry &entry) const { return words_.get() + entry.offset; }
    // Entries before serial are no longer held.
    void release(uint64_t serial);
    // Nothing is held any more.
    void releaseAll();
    // No more rows come: next() answers for what is there.
    void end();

private:
    // All below with mutex_ held.
    const Entry &at(uint64_t serial) const { return entries_[serial % rowCapacity_]; }
    Entry &at(uint64_t serial) { return entries_[serial % rowCapacity_]; }
    bool held(uint64_t serial) const { return serial >= holdFrom_; }
    // Where words words fit beside the kept frames; false when nowhere.
    bool room(uint64_t words, uint64_t &offset) const;
    // The oldest entry goes; false when it is held.
    bool evictOldest();

    const int64_t windowNs_;
    const uint64_t rowCapacity_;
    const uint64_t wordCapacity_;
    const std::unique_ptr<Entry[]> entries_;
    const std::unique_ptr<uint32_t[]> words_;

    mutable std::mutex mutex_;
    std::condition_variable added_;
    bool writerWaiting_ = false;
    bool ended_ = false;
    uint64_t oldest_ = 0;  // serial of the oldest entry
    uint64_t next_ = 0;    // serial the next entry gets
    uint64_t holdFrom_ = UINT64_MAX;
    uint64_t dropped_ = 0;
    // The kept frames lie from the oldest one's offset to end_, wrapping
    // past the end of the memory once newest_ lies before the oldest.
    uint64_t frames_ = 0;
    uint64_t oldestOffset_ = 0;
    uint64_t newestOffset_ = 0;
    uint64_t end_ = 0;

    // The fetching thread's frame of the poll under way.
    FrameSize size_{};
    bool taken_ = false;
    bool notKept_ = false;
    uint64_t takenOffset_ = 0;
};

}  // namespace check
