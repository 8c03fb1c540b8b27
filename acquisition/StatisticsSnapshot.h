// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame statistics of one run of video at one moment, as plain values:
// what the statistics window, the check tool's JSON and CSV, the log's
// summary lines and the tests all read. Counts run from the start of the
// run; times are nanoseconds of the statistics clock.

#include "LogHistogram.h"

#include <array>
#include <cstdint>
#include <optional>

// Everything that fails a run. Each kind is counted, and logged at level
// 2 (E) the first time it happens in a run.
enum class FailureKind : uint8_t {
    LateChannel1,      // interval beyond 1.5 x the median: interrupts lost
    LateChannel2,
    LostByIdentifiers, // the identifiers advanced by more than channel 1's interrupts
    WrongFrame,        // "Wrong frame %X."
    StuckIdentifier,   // the identifier stayed while channel 1 interrupts came
    SizeChange,        // FRAME_FORMAT differs from the run's previous poll
    NoDmaInfo,         // transfer failure: no DMA information
    TimeOut,           // transfer failure: not completed within the budget
    Refused,           // transfer failure: the frame's size cannot be fetched
    NoResources,       // transfer failure: no register regions
    Torn,              // the stamp's sums (or size) do not match the pixels
    WrongChannel,      // the stamp names another channel
    IdentifierMismatch, // the stamp's identifier is not the FRAME_ID read
    StoreFailed,       // a frame file could not be written
};
inline constexpr int FailureKindCount = int(FailureKind::StoreFailed) + 1;

// What a fetched frame turned out to be.
enum class FrameCheck : uint8_t { Verified, NotStamped, Torn, WrongChannel, IdentifierMismatch };

struct FailureRecord {
    uint64_t count = 0;
    int64_t firstAtNs = -1;  // -1: has not happened
};

struct ChannelSnapshot {
    uint64_t interrupts = 0;
    double fps = 0;  // over the span from the first to the last interrupt
    DurationSummary intervals;
    uint64_t late = 0;
    uint64_t lostByTiming = 0;
    // Channel 1 only: the interrupts the identifiers imply lost; empty when
    // the card's identifiers plainly do not count frames ("unknown").
    std::optional<uint64_t> lostByIdentifiers;

    // The larger of the two estimates.
    uint64_t lost() const
    {
        return lostByIdentifiers && *lostByIdentifiers > lostByTiming ? *lostByIdentifiers : lostByTiming;
    }
};

struct StatisticsSnapshot {
    bool running = false;
    int64_t startNs = 0;    // when the run began
    int64_t elapsedNs = 0;  // from the start to now, or to the end of the run

    std::array<ChannelSnapshot, 2> channels;

    // Per poll and fetched frame.
    uint64_t fetched = 0;  // transferred
    uint64_t verified = 0;
    uint64_t notStamped = 0;
    uint64_t torn = 0;
    uint64_t wrongChannel = 0;
    uint64_t identifierMismatches = 0;
    uint64_t identifierGaps = 0;  // frames not fetched: inform, never fail
    uint64_t repeats = 0;         // "No new frame ready"
    uint64_t wrongFrames = 0;
    uint64_t sizeChanges = 0;
    uint64_t stuck = 0;
    uint64_t noDmaInfo = 0;
    uint64_t timeOuts = 0;
    uint64_t refused = 0;
    uint64_t noResources = 0;
    uint64_t stored = 0;
    uint64_t storeFailures = 0;
    DurationSummary transfer;
    std::array<uint32_t, LogHistogram::BucketCount> transferBuckets{};

    std::array<FailureRecord, FailureKindCount> failures;

    uint64_t transferFailures() const { return noDmaInfo + timeOuts + refused + noResources; }
    const FailureRecord &failure(FailureKind kind) const { return failures[size_t(kind)]; }
};
