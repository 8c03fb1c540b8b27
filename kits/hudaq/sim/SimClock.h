// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's time in nanoseconds since it was opened: the steady clock, or a
// manual clock that only moves when told to.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace hudaqsim {

inline constexpr uint64_t Never = UINT64_MAX;
inline constexpr uint64_t NsPerMs = 1000000;

class SimClock {
public:
    explicit SimClock(bool manual) : manual_(manual), origin_(std::chrono::steady_clock::now()) {}

    bool manual() const { return manual_; }

    uint64_t now() const
    {
        if (manual_)
            return manualNow_.load(std::memory_order_relaxed);
        return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now() - origin_)
                            .count());
    }

    // Manual clock only; time never goes back.
    void set(uint64_t t)
    {
        if (t > manualNow_.load(std::memory_order_relaxed))
            manualNow_.store(t, std::memory_order_relaxed);
    }

    // The steady-clock moment of model time t (real clock).
    std::chrono::steady_clock::time_point steadyAt(uint64_t t) const
    {
        return origin_ + std::chrono::nanoseconds(t);
    }

private:
    const bool manual_;
    const std::chrono::steady_clock::time_point origin_;
    std::atomic<uint64_t> manualNow_{0};
};

}  // namespace hudaqsim
