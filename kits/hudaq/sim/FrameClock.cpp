// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameClock.h"

#include "SimClock.h"

namespace hudaqsim {

void FrameClock::start(uint64_t now)
{
    running_ = true;
    start_ = now;
    count_ = 0;
}

uint64_t FrameClock::dueAfter(uint64_t frames) const
{
    if (schedule_) {
        const uint64_t n = count_ + frames;
        if (!running_ || n > schedule_->size() || (*schedule_)[n - 1] >= Never - start_)
            return Never;
        return start_ + (*schedule_)[n - 1];
    }
    if (!running_ || rate_ == 0)
        return Never;
    // ns = n * 10^12 / rate in millihertz; 128 bits keep it exact for any n.
    const unsigned __int128 n = count_ + frames;
    const unsigned __int128 offset = n * 1000000000000ull / rate_;
    if (offset >= Never - start_)
        return Never;
    return start_ + uint64_t(offset);
}

}  // namespace hudaqsim
