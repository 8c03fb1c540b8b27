// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of the per-frame record: what one poll of channel 1's frame came
// to, handed by the fetching thread to a sink that must return at once (the
// check tool's sink queues it for its writer thread).

#include <cstdint>
#include <optional>
#include <string_view>

enum class FrameOutcome : uint8_t {
    Verified,
    NotStamped,
    Torn,
    WrongChannel,
    IdentifierMismatch,
    Repeat,
    WrongFrame,
    Refused,
    NoDmaInformation,
    TimeOut,
    NoResources,
    StuckIdentifier,  // a repeat of an identifier that held frames back
    SizeChange,       // a frame whose size differs from the previous poll's
};

// The outcome's machine key, as the record's result column says it.
const char *frameOutcomeKey(FrameOutcome outcome);
// The outcome of a key, as a record read back says it; nothing for another word.
std::optional<FrameOutcome> frameOutcomeOfKey(std::string_view key);
// Whether the card failed the frame: all but verified, not stamped and a
// plain repeat.
bool cardFailed(FrameOutcome outcome);

struct FrameRecord {
    uint64_t index = 0;          // polls of the run, from 0
    uint32_t frameId = 0;        // FRAME_ID read (0 without resources)
    int64_t hostNs = 0;          // when the poll began, from the run's start
    int64_t hostIntervalNs = -1; // since the previous poll; -1 for the first
    bool stamped = false;        // the card times below are valid
    uint32_t cardMs = 0;         // the stamp's card time
    int64_t cardIntervalMs = -1; // since the previous stamped frame; -1 for none
    int64_t transferNs = -1;     // -1: no transfer
    uint32_t width = 0;          // FRAME_FORMAT read (0 x 0 without resources)
    uint32_t height = 0;
    FrameOutcome outcome = FrameOutcome::Repeat;
};

class FrameRecordSink {
public:
    virtual ~FrameRecordSink() = default;
    // The fetching thread: must not block for long.
    virtual void record(const FrameRecord &row) noexcept = 0;
};
