// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame statistics of one run of video at one moment, as plain values:
// what the statistics window, the check tool's JSON and CSV, the log's
// summary lines and the tests all read. Counts run from the start of the
// run; times are nanoseconds of the statistics clock.

#include "LogHistogram.h"
#include "RunCounters.h"

#include <array>
#include <cstdint>
#include <optional>

// What a fetched frame turned out to be.
enum class FrameCheck : uint8_t { Verified, NotStamped, Torn, WrongChannel, IdentifierMismatch };

struct FailureRecord {
    uint64_t count = 0;
    int64_t firstAtNs = -1;  // -1: has not happened
};

struct ChannelSnapshot {
    uint64_t interrupts = 0;
    // The channel's rate: the card's own, from the stamps' card time over
    // the identifiers, where its frames are stamped (channel 1); else what
    // the host saw.
    double fps = 0;
    bool fpsFromCardTime = false;
    // The host's view: interrupts over the span from the first to the last.
    double hostFps = 0;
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

    // Per poll and fetched frame, indexed by RunCounter.
    std::array<uint64_t, RunCounterCount> counts{};
    // Channel 1's stamped frames: the card's intervals per frame from the
    // stamps' card time, and the host's wake-up from the card's due time to
    // the poll that read the frame (relative to the quickest one seen).
    DurationSummary cardIntervals;
    DurationSummary hostLatency;
    // The card's period from its own clock: card time over identifiers; 0
    // until two stamped frames came.
    uint64_t cardPeriodNs = 0;
    DurationSummary transfer;
    std::array<uint32_t, LogHistogram::BucketCount> transferBuckets{};

    std::array<FailureRecord, FailureKindCount> failures;

    uint64_t count(RunCounter counter) const { return counts[size_t(counter)]; }
    uint64_t &count(RunCounter counter) { return counts[size_t(counter)]; }
    uint64_t transferFailures() const
    {
        return count(RunCounter::NoDmaInformation) + count(RunCounter::TimeOuts) + count(RunCounter::Refused) +
               count(RunCounter::NoResources);
    }
    // Fetched frames that carried the simulated card's stamp.
    uint64_t stamped() const
    {
        const uint64_t fetched = count(RunCounter::Fetched), notStamped = count(RunCounter::NotStamped);
        return fetched > notStamped ? fetched - notStamped : 0;
    }
    const FailureRecord &failure(FailureKind kind) const { return failures[size_t(kind)]; }
};
