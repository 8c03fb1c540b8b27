// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameLog.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

namespace check {

namespace {

// Rows queued before the writer takes them: a few seconds at the fastest rate.
constexpr std::size_t QueueReserve = 8192;
// The longest the writer sleeps between batches; record() does not wake it, only stop() does.
constexpr auto WritePause = std::chrono::milliseconds(200);
constexpr double NsPerMs = 1e6;

// A negative time means there is none and leaves the CSV field empty; 1500000 ns gives "1.500".
std::string optionalMs(int64_t ns)
{
    if (ns < 0)
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(ns) / NsPerMs);
    return text;
}

}  // namespace

std::string frameLogHeader()
{
    return "index,channel,frame_id,host_time_ms,host_interval_ms,card_time_ms,card_interval_ms,transfer_ms,result\n";
}

std::string frameLogRow(const FrameRecord &row)
{
    char text[256];
    // The temporary strings behind the c_str() pointers live until the end of this whole
    // statement, so snprintf can still read them.
    std::snprintf(text, sizeof text, "%" PRIu64 ",1,%" PRIu32 ",%s,%s,%s,%s,%s,%s\n", row.index, row.frameId,
                  optionalMs(row.hostNs).c_str(), optionalMs(row.hostIntervalNs).c_str(),
                  row.stamped ? std::to_string(row.cardMs).c_str() : "",
                  row.stamped && row.cardIntervalMs >= 0 ? std::to_string(row.cardIntervalMs).c_str() : "",
                  optionalMs(row.transferNs).c_str(), frameOutcomeKey(row.outcome));
    return text;
}

FrameLog::FrameLog(OutputFile &file) : file_(file)
{
    queued_.reserve(QueueReserve);
    // Written before the thread starts, so the header comes first and the writer alone uses the
    // file afterwards.
    file_.write(frameLogHeader());
    writer_ = std::thread([this] { writerLoop(); });
}

FrameLog::~FrameLog() { stop(); }

void FrameLog::record(const FrameRecord &row) noexcept
{
    const std::lock_guard lock(mutex_);
    try {
        queued_.push_back(row);
    } catch (...) {
        // Out of memory: the row is lost, the counts in the JSON still hold.
    }
}

void FrameLog::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // A second call, such as the destructor's after an explicit stop(), finds nothing left to
    // join.
    if (writer_.joinable())
        writer_.join();
}

void FrameLog::writerLoop()
{
    std::vector<FrameRecord> taken;
    taken.reserve(QueueReserve);
    std::string text;
    for (bool last = false; !last;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, WritePause, [this] { return stopping_; });
            // Read under the same lock as the swap: rows queued before stop() set the flag are in
            // this last batch.
            last = stopping_;
            // Swapping hands over the rows without copying and keeps both buffers' capacity;
            // formatting and writing then happen unlocked, so record() does not wait for the file.
            taken.swap(queued_);
        }
        text.clear();
        for (const FrameRecord &row : taken)
            text += frameLogRow(row);
        if (!text.empty())
            file_.write(text);
        taken.clear();
    }
}

}  // namespace check
