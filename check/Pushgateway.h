// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's metrics pushed to a Pushgateway by a thread of its own that
// pushes the latest text, so that neither the fetch nor the periodic
// outputs ever wait for the network.

#include "PushTarget.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace check {

inline constexpr std::chrono::seconds PushTimeout{3};

struct PushTally {
    uint64_t pushes = 0;
    uint64_t failures = 0;
    std::string lastProblem;  // of the latest failure
};

class MetricsPusher {
public:
    // Pushes to target (a grouping URL), each push bounded by timeout.
    explicit MetricsPusher(std::string target, std::chrono::milliseconds timeout = PushTimeout);
    ~MetricsPusher();
    MetricsPusher(const MetricsPusher &) = delete;
    MetricsPusher &operator=(const MetricsPusher &) = delete;

    // Hands over the text to push next; text not yet pushed is replaced.
    void post(std::string text);
    // Abandons a push in progress, ends the thread, pushes finalText: takes
    // at most one push's time-out. The tally of every push. May be called
    // again, to push another final text.
    PushTally finish(std::string finalText);

private:
    // Abandons a push in progress and ends the thread.
    void halt();
    void run();
    void pushOne(const std::string &text);

    const std::string target_;
    const std::chrono::milliseconds timeout_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> pending_;
    bool stopping_ = false;
    std::atomic<bool> abandon_{false};
    PushTally tally_;
    std::thread thread_;
};

}  // namespace check
