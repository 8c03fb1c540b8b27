// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every counter of a run, defined once: its machine key (CSV column, JSON
// key), its name in the log and the summaries, the failure it counts (if
// any) and the part of the verdict it belongs to. FrameStatistics stores
// the counters as an array indexed by RunCounter, and every output walks
// this table, so that a counter is one row and its key has one spelling.

#include <array>
#include <cstdint>
#include <optional>

// Everything that fails a run by itself. Each kind is counted, and logged
// at level 2 (E) the first time it happens in a run.
enum class FailureKind : uint8_t {
    LateCardInterval,   // the stamp's card time: an interval beyond 1.5 x the card's period
    LostByIdentifiers,  // the identifiers advanced by more than channel 1's interrupts
    WrongFrame,         // "Wrong frame %X."
    StuckIdentifier,    // the identifier stayed while channel 1 interrupts came
    SizeChange,         // FRAME_FORMAT differs from the run's previous poll
    NoDmaInfo,          // transfer failure: no DMA information
    TimeOut,            // transfer failure: not completed within the budget
    Refused,            // transfer failure: the frame's size cannot be fetched
    NoResources,        // transfer failure: no register regions
    Torn,               // the stamp's sums (or size) do not match the pixels
    WrongChannel,       // the stamp names another channel
    IdentifierMismatch, // the stamp's identifier is not the FRAME_ID read
    StoreFailed,        // a frame file could not be written
};
inline constexpr int FailureKindCount = int(FailureKind::StoreFailed) + 1;

// The parts of a run's verdict.
enum class VerdictPart : uint8_t {
    Card,      // what the card got wrong
    Delivery,  // frames the card produced against frames fetched (and stored)
    Timing,    // the card's own clock; lost interrupts
    Latency,   // the host's wake-up after an interrupt
    Rates,     // the measured rates against the expected ones
    Results,   // the result files written
    Regression,  // the run's figures against a baseline run's
    Info,      // a figure that informs and never fails by itself
};
inline constexpr int VerdictPartCount = int(VerdictPart::Info) + 1;

enum class RunCounter : uint8_t {
    Fetched,
    Verified,
    NotStamped,
    Torn,
    WrongChannel,
    IdentifierMismatches,
    IdentifierGaps,
    Repeats,
    WrongFrames,
    StuckFrames,  // channel 1 frames a stuck identifier kept from being delivered
    SizeChanges,
    NoDmaInformation,
    TimeOuts,
    Refused,
    NoResources,
    Stored,
    StoreFailures,
    LateCardIntervals,  // channel 1, from the stamps' card time
    HostDelayed,        // fetched frames the host's wake-up delayed by more than half a period
    PayloadBits,        // bits of PRBS payloads checked bit for bit
    BitErrors,          // of them, the bits that differed (their frames are torn too)
};
inline constexpr int RunCounterCount = int(RunCounter::BitErrors) + 1;

struct CounterRow {
    RunCounter counter;
    const char *key;   // machine-read outputs
    const char *name;  // log, summaries; the window translates it
    std::optional<FailureKind> failure;
    VerdictPart part;
};

inline constexpr std::array<CounterRow, RunCounterCount> CounterTable{{
    {RunCounter::Fetched, "fetched", "fetched", {}, VerdictPart::Delivery},
    {RunCounter::Verified, "verified", "verified", {}, VerdictPart::Info},
    {RunCounter::NotStamped, "not_stamped", "not stamped", {}, VerdictPart::Info},
    {RunCounter::Torn, "torn", "torn", FailureKind::Torn, VerdictPart::Card},
    {RunCounter::WrongChannel, "wrong_channel", "wrong channel", FailureKind::WrongChannel, VerdictPart::Card},
    {RunCounter::IdentifierMismatches, "identifier_mismatches", "stamp identifier mismatches",
     FailureKind::IdentifierMismatch, VerdictPart::Card},
    {RunCounter::IdentifierGaps, "identifier_gaps", "identifier gaps", {}, VerdictPart::Info},
    {RunCounter::Repeats, "repeats", "repeats", {}, VerdictPart::Info},
    {RunCounter::WrongFrames, "wrong_frames", "wrong frames", FailureKind::WrongFrame, VerdictPart::Card},
    {RunCounter::StuckFrames, "stuck_frames", "frames held back by a stuck identifier", FailureKind::StuckIdentifier,
     VerdictPart::Card},
    {RunCounter::SizeChanges, "size_changes", "size changes", FailureKind::SizeChange, VerdictPart::Card},
    {RunCounter::NoDmaInformation, "no_dma_information", "no DMA information", FailureKind::NoDmaInfo,
     VerdictPart::Card},
    {RunCounter::TimeOuts, "time_outs", "transfer time-outs", FailureKind::TimeOut, VerdictPart::Card},
    {RunCounter::Refused, "refused", "refused sizes", FailureKind::Refused, VerdictPart::Card},
    {RunCounter::NoResources, "no_resources", "no resources", FailureKind::NoResources, VerdictPart::Card},
    {RunCounter::Stored, "stored", "stored", {}, VerdictPart::Info},
    {RunCounter::StoreFailures, "store_failures", "store failures", FailureKind::StoreFailed, VerdictPart::Delivery},
    {RunCounter::LateCardIntervals, "late_card_intervals", "late card intervals", FailureKind::LateCardInterval,
     VerdictPart::Timing},
    {RunCounter::HostDelayed, "host_delayed", "frames delayed by the host", {}, VerdictPart::Latency},
    {RunCounter::PayloadBits, "payload_bit_count", "payload bits checked", {}, VerdictPart::Info},
    {RunCounter::BitErrors, "bit_errors", "payload bit errors", {}, VerdictPart::Info},
}};

constexpr const CounterRow &counterRow(RunCounter counter) { return CounterTable[size_t(counter)]; }

// The counter that counts a failure kind; none for the kinds counted
// elsewhere (interrupts lost by identifiers).
constexpr std::optional<RunCounter> counterOf(FailureKind kind)
{
    for (const CounterRow &row : CounterTable)
        if (row.failure == kind)
            return row.counter;
    return std::nullopt;
}

// The table's rows in enum order, checked at compile time.
constexpr bool counterTableInOrder()
{
    for (int i = 0; i < RunCounterCount; ++i)
        if (int(CounterTable[size_t(i)].counter) != i)
            return false;
    return true;
}
static_assert(counterTableInOrder(), "CounterTable rows follow RunCounter");
