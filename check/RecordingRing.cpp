// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingRing.h"

#include "CheckOptions.h"

#include <algorithm>
#include <cstring>

namespace check {

namespace {

// The engine polls at most once per channel 1 interrupt.
constexpr uint64_t PollsPerSecond = uint64_t(MaxRate);
constexpr uint64_t BytesPerWord = sizeof(uint32_t);
// The rows take at most this share of the memory, the frames the rest.
constexpr uint64_t RowShareDivisor = 4;

// One row more than the polls of the window, so that both of its ends have a row. At least one
// comes out however small the memory, since at() takes the serial modulo this capacity.
uint64_t rowsFor(std::chrono::seconds seconds, uint64_t memoryBytes)
{
    const uint64_t wanted = uint64_t(seconds.count()) * PollsPerSecond + 1;
    return std::max<uint64_t>(1, std::min(wanted, memoryBytes / RowShareDivisor / sizeof(RecordingRing::Entry)));
}

// Memory the fetch path will write, touched now: a page first touched
// there costs more than copying it.
std::unique_ptr<uint32_t[]> touchedWords(uint64_t words)
{
    std::unique_ptr<uint32_t[]> memory(new uint32_t[words]);
    std::memset(memory.get(), 0, words * BytesPerWord);
    return memory;
}

}  // namespace

// The initialisers run in the members' declaration order, so the words get what the rows leave.
// The min keeps the subtraction from wrapping when the rows alone need more than memoryBytes; no
// words remain then.
RecordingRing::RecordingRing(std::chrono::seconds seconds, uint64_t memoryBytes)
    : windowNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(seconds).count()),
      rowCapacity_(rowsFor(seconds, memoryBytes)),
      wordCapacity_((memoryBytes - std::min(memoryBytes, rowCapacity_ * sizeof(Entry))) / BytesPerWord),
      entries_(new Entry[rowCapacity_]),
      words_(touchedWords(wordCapacity_))
{
}

uint64_t RecordingRing::memoryBytes() const { return rowCapacity_ * sizeof(Entry) + wordCapacity_ * BytesPerWord; }

uint64_t RecordingRing::rows() const
{
    const std::lock_guard lock(mutex_);
    return next_ - oldest_;
}

uint64_t RecordingRing::dropped() const
{
    const std::lock_guard lock(mutex_);
    return dropped_;
}

// ---- the fetching thread ----

bool RecordingRing::fit(FrameSize size)
{
    size_ = size;
    return true;
}

// Comes after fit() and before the poll's record(). It evicts until the frame fits and copies it
// outside the lock, but the region counts as used only once record() has added the row; a second
// take() before that could write to the same place.
bool RecordingRing::take(const uint32_t *pixels, stamp::StampReader *reader)
{
    const uint64_t words = uint64_t(size_.width) * size_.height;
    {
        const std::lock_guard lock(mutex_);
        uint64_t offset = 0;
        while (!room(words, offset))
            if (!evictOldest()) {
                notKept_ = true;
                return false;
            }
        takenOffset_ = offset;
    }
    // The region belongs to no entry: nobody else reads or writes it.
    uint32_t *to = words_.get() + takenOffset_;
    for (uint32_t y = 0; y < size_.height; ++y) {
        const uint64_t at = uint64_t(y) * size_.width;
        if (reader)
            reader->copyRow(y, to + at, pixels + at);
        else
            std::memcpy(to + at, pixels + at, size_.width * BytesPerWord);
    }
    taken_ = true;
    return true;
}

void RecordingRing::record(const FrameRecord &row) noexcept
{
    // Cleared at once, so that a later poll without a take() adds a row without pixels.
    const bool taken = taken_, notKept = notKept_;
    taken_ = notKept_ = false;
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        // With a window of 10 s, a row at 25 s sends away those before 15 s and keeps one at
        // exactly 15 s. A held row ends the loop.
        if (!notKept)
            while (oldest_ != next_ && !held(oldest_) && at(oldest_).row.hostNs < row.hostNs - windowNs_)
                evictOldest();
        // A full ring gives up its oldest row for this one, unless that is held. On a drop neither
        // next_ nor end_ moves, so the region of the copied pixels stays free.
        if (notKept || (next_ - oldest_ == rowCapacity_ && !evictOldest())) {
            ++dropped_;
            return;
        }
        Entry &entry = at(next_);
        entry.row = row;
        entry.pixels = taken;
        entry.offset = takenOffset_;
        if (taken) {
            // The evictions above may have removed the last kept frame; the kept region then
            // starts at this one.
            if (frames_++ == 0)
                oldestOffset_ = takenOffset_;
            newestOffset_ = takenOffset_;
            end_ = takenOffset_ + uint64_t(size_.width) * size_.height;
        }
        ++next_;
        wake = writerWaiting_;
    }
    // The writer is woken only when it sleeps: a wake-up costs more than a row.
    if (wake)
        added_.notify_one();
}

bool RecordingRing::room(uint64_t words, uint64_t &offset) const
{
    if (words > wordCapacity_)
        return false;
    if (frames_ == 0) {
        offset = 0;
        return true;
    }
    // With a capacity of 100 and [30, 90) kept, a frame of 20 does not fit in the last 10 words
    // and goes to 0. The frames then wrap, and [20, 30) is free.
    if (newestOffset_ >= oldestOffset_) {
        // Kept: [oldest, end). Free: [end, capacity) and [0, oldest).
        if (wordCapacity_ - end_ >= words)
            offset = end_;
        else if (oldestOffset_ >= words)
            offset = 0;
        else
            return false;
        return true;
    }
    // Kept: [oldest, capacity) and [0, end). Free: [end, oldest).
    if (oldestOffset_ - end_ < words)
        return false;
    offset = end_;
    return true;
}

bool RecordingRing::evictOldest()
{
    if (oldest_ == next_ || held(oldest_))
        return false;
    // A row without pixels leaves the frames' region as it is. Otherwise the region starts at the
    // next row with pixels, which exists because frames_ is still above 0. With no frame left the
    // offsets are stale, and room() does not read them.
    if (at(oldest_++).pixels && --frames_ > 0) {
        uint64_t serial = oldest_;
        while (!at(serial).pixels)
            ++serial;
        oldestOffset_ = at(serial).offset;
    }
    return true;
}

// ---- the recorder's thread ----

uint64_t RecordingRing::hold()
{
    const std::lock_guard lock(mutex_);
    // Entries added later have higher serials and are held as well, until release() moves the
    // mark.
    holdFrom_ = oldest_;
    return oldest_;
}

bool RecordingRing::next(uint64_t serial, Entry &entry)
{
    std::unique_lock lock(mutex_);
    writerWaiting_ = true;
    added_.wait(lock, [&] { return serial < next_ || ended_; });
    writerWaiting_ = false;
    // The second test catches an entry that was evicted before it could be held.
    if (serial >= next_ || serial < oldest_)
        return false;
    entry = at(serial);
    return true;
}

void RecordingRing::release(uint64_t serial)
{
    const std::lock_guard lock(mutex_);
    // The mark never moves back, so a release() after releaseAll() holds nothing again.
    holdFrom_ = std::max(holdFrom_, serial);
}

void RecordingRing::releaseAll()
{
    const std::lock_guard lock(mutex_);
    holdFrom_ = UINT64_MAX;
}

void RecordingRing::end()
{
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    added_.notify_all();
}

}  // namespace check
