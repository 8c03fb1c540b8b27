// SPDX-License-Identifier: GPL-3.0-or-later
// The flight recorder's ring, fed as the fetching thread feeds it: its
// memory within the cap over a long run of 1080p frames, without a heap
// allocation per frame; rows older than its seconds gone; what the
// recorder holds never overwritten, and a frame without room not kept.

#include "FlightRecorder.h"
#include "RecordingRing.h"
#include "kits/recording/RecordingReader.h"

#include <gtest/gtest.h>

#ifdef QUORVEL_HEAP_COUNT
#include "HeapCount.h"
#endif

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using check::RecordingRing;

constexpr int64_t NsPerMs = 1000000;
constexpr uint64_t MiB = 1024 * 1024;

// Feeds polls the way a poll does: the size fitted, the frame taken (when
// fetched), the row recorded.
class Feed {
public:
    Feed(RecordingRing &ring, uint32_t width, uint32_t height)
        : ring_(ring), width_(width), height_(height), pixels_(std::size_t(width) * height)
    {
    }

    // Poll n at n * intervalMs, its frame's first word n.
    void poll(uint64_t n, int64_t intervalMs, bool fetched = true)
    {
        FrameRecord row;
        row.index = n;
        row.frameId = uint32_t(n + 1);
        row.hostNs = int64_t(n) * intervalMs * NsPerMs;
        row.width = width_;
        row.height = height_;
        row.outcome = fetched ? FrameOutcome::Verified : FrameOutcome::Repeat;
        ring_.fit({width_, height_});
        if (fetched) {
            pixels_.front() = uint32_t(n);
            pixels_.back() = uint32_t(~n);
            taken_ = ring_.take(pixels_.data(), nullptr);
        }
        ring_.record(row);
    }
    bool taken() const { return taken_; }

private:
    RecordingRing &ring_;
    uint32_t width_, height_;
    std::vector<uint32_t> pixels_;
    bool taken_ = false;
};

// Every entry the ring holds, oldest first (held from now on).
std::vector<RecordingRing::Entry> entries(RecordingRing &ring)
{
    ring.end();
    std::vector<RecordingRing::Entry> all;
    RecordingRing::Entry entry;
    for (uint64_t serial = ring.hold(); ring.next(serial, entry); ++serial)
        all.push_back(entry);
    return all;
}

TEST(RecordingRing, StaysWithinItsMemoryOverALongRunOf1080pFramesAndKeepsTheNewestWhole)
{
    constexpr uint64_t Cap = 48 * MiB;
    constexpr uint64_t Frames = 300;  // five seconds at 60 per second
    constexpr uint64_t FrameBytes = 1920 * 1080 * 4;
    RecordingRing ring(10s, Cap);
    EXPECT_LE(ring.memoryBytes(), Cap);
    EXPECT_GT(ring.memoryBytes(), Cap - Cap / 100) << "the cap is what it takes";
    Feed feed(ring, 1920, 1080);
#ifdef QUORVEL_HEAP_COUNT
    const HeapCount before = heapCount();
#endif
    for (uint64_t n = 0; n < Frames; ++n) {
        feed.poll(n, 16);
        ASSERT_TRUE(feed.taken()) << "frame " << n;
    }
#ifdef QUORVEL_HEAP_COUNT
    EXPECT_EQ(heapCountSince(before).allocations, 0) << "the fetch path allocated";
#endif
    EXPECT_LE(ring.memoryBytes(), Cap);
    EXPECT_EQ(ring.dropped(), 0u);
    const auto kept = entries(ring);
    const uint64_t fit = (ring.memoryBytes() - ring.rowCapacity() * sizeof(RecordingRing::Entry)) / FrameBytes;
    uint64_t withPixels = 0;
    for (const auto &entry : kept)
        if (entry.pixels) {
            ++withPixels;
            const uint32_t *pixels = ring.pixels(entry);
            EXPECT_EQ(pixels[0], uint32_t(entry.row.index));
            EXPECT_EQ(pixels[1920 * 1080 - 1], uint32_t(~entry.row.index));
        }
    EXPECT_EQ(withPixels, fit);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().row.index, Frames - 1);
    EXPECT_EQ(kept.front().row.index, Frames - kept.size()) << "the newest, in order";
}

TEST(RecordingRing, RowsOlderThanItsSecondsGoAndOneExactlyThatOldStays)
{
    RecordingRing ring(1s, 4 * MiB);
    Feed feed(ring, 64, 48);
    // A poll every 100 ms, every third without a frame.
    for (uint64_t n = 0; n < 25; ++n)
        feed.poll(n, 100, n % 3 != 1);
    const auto kept = entries(ring);
    ASSERT_EQ(kept.size(), 11u) << "from 1 s before the newest, that one included";
    EXPECT_EQ(kept.front().row.index, 14u);
    for (const auto &entry : kept)
        EXPECT_EQ(entry.pixels, entry.row.index % 3 != 1) << "row " << entry.row.index;
}

TEST(RecordingRing, WhatIsHeldIsNeverOverwrittenAndAFrameWithoutRoomIsNotKept)
{
    constexpr uint32_t Width = 256, Height = 256;  // 256 KiB a frame
    RecordingRing ring(10s, 1 * MiB);
    const uint64_t room = (ring.memoryBytes() - ring.rowCapacity() * sizeof(RecordingRing::Entry)) /
                          (uint64_t(Width) * Height * 4);
    ASSERT_EQ(room, 3u);
    Feed feed(ring, Width, Height);
    for (uint64_t n = 0; n < 5; ++n)
        feed.poll(n, 10);
    const uint64_t first = ring.hold();
    EXPECT_EQ(first, 2u) << "the frames that fit";
    for (uint64_t n = 5; n < 9; ++n) {
        feed.poll(n, 10);
        EXPECT_FALSE(feed.taken()) << "frame " << n;
    }
    EXPECT_EQ(ring.dropped(), 4u);
    RecordingRing::Entry entry;
    for (uint64_t serial = first; serial < first + room; ++serial) {
        ASSERT_TRUE(ring.next(serial, entry));
        EXPECT_EQ(ring.pixels(entry)[0], uint32_t(serial)) << "a held frame was overwritten";
    }
    // The first one written goes again: the next frame takes its room.
    ring.release(first + 1);
    feed.poll(9, 10);
    EXPECT_TRUE(feed.taken());
    EXPECT_EQ(ring.dropped(), 4u);
}

// Rows the recording's rows.csv holds now.
std::size_t rowsWritten(const std::filesystem::path &folder)
{
    std::ifstream rows(folder / recording::RowsFile);
    std::size_t lines = 0;
    for (std::string line; std::getline(rows, line);)
        ++lines;
    return lines > 0 ? lines - 1 : 0;
}

TEST(FlightRecorder, WhatIsWrittenGoesFromTheRingSoAFailureLongerThanTheRingLosesNoFrame)
{
    constexpr uint32_t Width = 256, Height = 256;  // three in the ring
    constexpr uint64_t Polls = 12;
    const auto folder = std::filesystem::temp_directory_path() / ("quorvel-recorder-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    {
        RecordingRing ring(10s, 1 * MiB);
        check::FlightRecorder recorder(ring, folder.string(), 10s, {{"hudaq_sim", "width=256,height=256"}});
        Feed feed(ring, Width, Height);
        feed.poll(0, 10);
        StatisticsSnapshot snapshot;
        snapshot.failures[std::size_t(FailureKind::Torn)] = {1, 0};
        recorder.watch(snapshot);
        ASSERT_TRUE(recorder.started());
        for (uint64_t n = 1; n < Polls; ++n) {
            // Each poll once the one before it is written.
            while (rowsWritten(folder) < n)
                std::this_thread::yield();
            feed.poll(n, 10);
            ASSERT_TRUE(feed.taken()) << "poll " << n;
        }
        EXPECT_EQ(recorder.closeFrames(false), std::nullopt);
        EXPECT_EQ(ring.dropped(), 0u);
    }
    {
        // Closed before the folder goes: Windows removes no open file.
        recording::RecordingReader reader;
        ASSERT_TRUE(reader.open(folder.string())) << reader.problem();
        EXPECT_EQ(reader.frames(), Polls);
        EXPECT_EQ(recording::manifestValue(reader.manifest(), "trigger"), "torn");
        EXPECT_EQ(recording::manifestValue(reader.manifest(), "dropped"), "0");
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
