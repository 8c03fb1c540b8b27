// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-frame record (--frame-log): one CSV row per poll of channel 1,
// queued by the fetching thread and written by a thread of its own, so that
// no file write lands on the fetch path.

#include "FrameRecord.h"
#include "OutputFile.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace check {

// The record's header line, with its line feed.
std::string frameLogHeader();
// A row, with its line feed.
std::string frameLogRow(const FrameRecord &row);

class FrameLog : public FrameRecordSink {
public:
    // Writes the header and starts the writer thread on file, which must
    // stay open until stop().
    explicit FrameLog(OutputFile &file);
    ~FrameLog() override;
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    void record(const FrameRecord &row) noexcept override;
    // Writes what is queued and ends the writer thread.
    void stop();

private:
    void writerLoop();

    OutputFile &file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<FrameRecord> queued_;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace check
