// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One channel's frame clock. Frame n (1, 2, ...) is due n periods after the
// start, computed from the start each time, so late processing never makes
// the frames drift.

#include <cstdint>
#include <optional>
#include <vector>

namespace hudaqsim {

class FrameClock {
public:
    explicit FrameClock(uint32_t rateMilliHz) : rate_(rateMilliHz) {}
    // Frames due at these times after the start instead (a replay), and
    // none after the last.
    void follow(std::vector<uint64_t> dueTimes) { schedule_ = std::move(dueTimes); }

    void start(uint64_t now);
    void stop() { running_ = false; }
    bool running() const { return running_; }

    // When the next frame is due; Never when stopped or at rate 0.
    uint64_t nextDue() const { return dueAfter(1); }
    // When the frames-th next frame is due.
    uint64_t dueAfter(uint64_t frames) const;
    // Counts the frame that was due.
    void tick() { ++count_; }
    // Frames since the start.
    uint64_t count() const { return count_; }

private:
    uint32_t rate_;
    bool running_ = false;
    uint64_t start_ = 0;
    uint64_t count_ = 0;  // frames since the start
    std::optional<std::vector<uint64_t>> schedule_;
};

}  // namespace hudaqsim
