// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlightRecorder.h"

#include "LogMessage.h"
#include "RunReport.h"

#include <cinttypes>
#include <exception>
#include <cstdio>
#include <limits>

namespace check {

namespace {

// Finds the run's first failure and copies the polls around it from the ring into a recording, on
// a thread of its own. The run's loop calls watch until a failure makes start launch the writer,
// which takes rows by serial number and releases each once it is written. closeFrames ends the
// ring, joins the writer and only then adds the closing counts. The recording, created_ and
// thrown_ belong to the writer while it runs, so they may be read only after that join.
constexpr double NsPerMs = 1e6;

std::string milliseconds(int64_t ns)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(ns) / NsPerMs);
    return text;
}

}  // namespace

std::optional<FirstFailure> firstFailure(const StatisticsSnapshot &snapshot)
{
    std::optional<FirstFailure> first;
    for (int k = 0; k < FailureKindCount; ++k) {
        const FailureRecord &failure = snapshot.failures[size_t(k)];
        // A negative time is passed over as no time at all. Failures first seen at 500 and 300 ms
        // give the one at 300; at equal times the lower kind wins, because the comparison is
        // strict.
        if (failure.count > 0 && failure.firstAtNs >= 0 && (!first || failure.firstAtNs < first->atNs))
            first = FirstFailure{FailureKind(k), failure.firstAtNs};
    }
    return first;
}

recording::RecordedRow recordedRow(const FrameRecord &row)
{
    recording::RecordedRow recorded;
    recorded.index = row.index;
    recorded.frameId = row.frameId;
    recorded.hostNs = row.hostNs;
    recorded.hostIntervalNs = row.hostIntervalNs;
    recorded.stamped = row.stamped;
    recorded.cardMs = row.cardMs;
    recorded.cardIntervalMs = row.cardIntervalMs;
    recorded.transferNs = row.transferNs;
    // Stored as a key, which frameOutcomeOfKey turns back into an outcome when the recording is
    // read.
    recorded.result = frameOutcomeKey(row.outcome);
    recorded.width = row.width;
    recorded.height = row.height;
    return recorded;
}

FlightRecorder::FlightRecorder(RecordingRing &ring, std::string folder, std::chrono::seconds seconds,
                               recording::Manifest manifest)
    : ring_(ring), folder_(std::move(folder)), seconds_(seconds), manifest_(std::move(manifest))
{
}

// Covers a run that is left without closeFrames: destroying a thread that is still joinable would
// end the program. The ring is ended first, so that the join does not wait for polls that will
// never come.
FlightRecorder::~FlightRecorder()
{
    ring_.end();
    if (writer_.joinable())
        writer_.join();
}

void FlightRecorder::watch(const StatisticsSnapshot &snapshot)
{
    if (started_)
        return;
    if (const auto failure = firstFailure(snapshot)) {
        // A failure at 12 s with a window of 5 s records polls up to and including 17 s.
        const int64_t window = std::chrono::duration_cast<std::chrono::nanoseconds>(seconds_).count();
        start(failureKey(failure->kind), failure->atNs, failure->atNs + window);
    }
}

void FlightRecorder::start(const std::string &trigger, std::optional<int64_t> atNs, int64_t untilNs)
{
    started_ = true;
    // The manifest must be complete before the thread starts, since the writer reads it without a
    // lock.
    manifest_.emplace_back("trigger", trigger);
    if (atNs)
        manifest_.emplace_back("trigger_ms", milliseconds(*atNs));
    manifest_.emplace_back("seconds", std::to_string(seconds_.count()));
    if (atNs)
        LogMessage(Warning, "Recording the run's first failure (%s at %s ms) into \"%s\".", trigger.c_str(),
                   milliseconds(*atNs).c_str(), folder_.c_str())
            .send();
    // Held before the thread starts: nothing in the ring goes meanwhile.
    const uint64_t from = ring_.hold();
    // The two numbers are copied because start returns while the thread still runs; the object
    // itself outlives the thread, as the destructor joins it.
    writer_ = std::thread([this, from, untilNs] { write(from, untilNs); });
}

void FlightRecorder::write(uint64_t from, int64_t untilNs)
{
    // No exception leaves the thread: one that comes ends the recording.
    try {
        created_ = recording_.create(folder_, manifest_);
        RecordingRing::Entry entry;
        // Ends when the folder could not be created, the ring has no more to give, a row lies past
        // untilNs (that row is not written) or a row cannot be added.
        for (uint64_t serial = from; created_ && ring_.next(serial, entry) && entry.row.hostNs <= untilNs;) {
            if (!recording_.add(recordedRow(entry.row), entry.pixels ? ring_.pixels(entry) : nullptr))
                break;
            // Released only after add has taken the pixels, which lie in the ring; the serial
            // passed is that of the next row wanted.
            ring_.release(++serial);
        }
    } catch (const std::exception &e) {
        thrown_ = std::string("cannot write \"") + folder_ + "\": " + e.what();
    }
    // Reached after an exception or a failed write too, so the ring is not left held for a writer
    // that has stopped.
    ring_.releaseAll();
}

std::optional<std::string> FlightRecorder::closeFrames(bool always)
{
    // Only for a run that started no recording and whose ring holds a poll. The largest possible
    // time as the limit lets every row through.
    if (!started_ && always && ring_.rows() > 0)
        start(EndOfRunTrigger, std::nullopt, std::numeric_limits<int64_t>::max());
    ring_.end();
    if (writer_.joinable())
        writer_.join();
    if (!started_)
        return std::nullopt;
    // "complete" speaks of writing errors alone: polls the ring dropped are counted under
    // "dropped" and do not turn it to "no".
    const bool closed = recording_.finish({{"rows", std::to_string(recording_.rows())},
                                           {"frames", std::to_string(recording_.frames())},
                                           {"dropped", std::to_string(ring_.dropped())},
                                           {"complete", recording_.failed() || !thrown_.empty() ? "no" : "yes"}});
    if (closed)
        LogMessage(Info, "The recording \"%s\" holds %" PRIu64 " rows and %" PRIu64 " frames.", folder_.c_str(),
                   recording_.rows(), recording_.frames())
            .send();
    // Asked after finish, so that a failure while closing is told as well.
    return problem();
}

std::optional<std::string> FlightRecorder::problem() const
{
    if (recording_.failed())
        return "--record: " + recording_.problem();
    if (!thrown_.empty())
        return "--record: " + thrown_;
    return std::nullopt;
}

}  // namespace check
