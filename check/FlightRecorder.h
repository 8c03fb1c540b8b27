// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --record: on the run's first failure, the ring (the seconds before it) and
// the polls of the same number of seconds after it are written to the
// recording's folder by a thread of its own, while the run goes on; with
// --record-always, a run that had none writes its last ring at the end.
// At the end of a run the recording is closed with the other records,
// before the verdict; the run's JSON goes into it with the files that
// state the verdict.

#include "RecordingRing.h"
#include "RunCounters.h"
#include "StatisticsSnapshot.h"
#include "kits/recording/RecordingWriter.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace check {

// The manifest's trigger of a recording that --record-always wrote at the
// end of a run without a failure.
inline constexpr char EndOfRunTrigger[] = "end_of_run";

struct FirstFailure {
    FailureKind kind;
    int64_t atNs;  // from the run's start
};

// The earliest failure the snapshot counts; nothing in a run without one.
std::optional<FirstFailure> firstFailure(const StatisticsSnapshot &snapshot);

// The recording's row of a poll's row.
recording::RecordedRow recordedRow(const FrameRecord &row);

class FlightRecorder {
public:
    // manifest: what the recording says of the run (program, HUDAQ_SIM,
    // options); the recorder adds the trigger and, at the end, the counts.
    FlightRecorder(RecordingRing &ring, std::string folder, std::chrono::seconds seconds,
                   recording::Manifest manifest);
    ~FlightRecorder();
    FlightRecorder(const FlightRecorder &) = delete;
    FlightRecorder &operator=(const FlightRecorder &) = delete;

    // The run's loop, with each new snapshot: the first failure starts the
    // writing, once.
    void watch(const StatisticsSnapshot &snapshot);
    bool started() const { return started_; }

    // Once no more polls come: with always, a run that started no writing
    // writes its ring now (unless it holds no poll). Waits for the writer and closes the recording;
    // the problem when it could not be written whole.
    std::optional<std::string> closeFrames(bool always);
    // After closeFrames: the recording's folder holds a recording (which
    // takes the run's JSON, a file that states the verdict).
    bool written() const { return created_; }

private:
    // untilNs: the last poll's time to write, from the run's start.
    void start(const std::string &trigger, std::optional<int64_t> atNs, int64_t untilNs);
    void write(uint64_t from, int64_t untilNs);
    std::optional<std::string> problem() const;

    RecordingRing &ring_;
    const std::string folder_;
    const std::chrono::seconds seconds_;
    recording::Manifest manifest_;
    recording::RecordingWriter recording_;
    bool started_ = false;
    bool created_ = false;  // the writer's, read once it has ended
    std::string thrown_;    // the same: what ended it by an exception
    std::thread writer_;
};

}  // namespace check
