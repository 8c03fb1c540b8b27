// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The path of a log file's current file, kept where a crash report can read
// it without a lock or an allocation.

#include "LogFileSeries.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CrashLogPath {
public:
    // Normal context, from any thread: the file lines now go to.
    void publish(const char *path) noexcept;

    // Any context, the crashed process's too: copies the path last
    // published into buffer (size bytes); false when there is none or it
    // does not fit. Never waits for a publisher.
    bool read(char *buffer, std::size_t size) const noexcept;

private:
    static constexpr int ReadAttempts = 64;

    // Odd while a publisher writes the path: a reader that sees the count
    // change reads again.
    std::atomic<uint32_t> sequence_{0};
    std::atomic_flag publishing_ = ATOMIC_FLAG_INIT;
    char path_[LogFileSeries::MaxNameLength + 1] = {};
};
