// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transfer's millisecond clock tied to the simulated card's model time,
// so that a budget runs out where the card's waits time out, however fast
// or slow the machine: the clock reads start now and runs with the card.

#include "MillisecondClock.h"
#include "hudaq_sim_control.h"

#include <cstdint>

class CardClock {
public:
    CardClock(HUDAQHANDLE h, uint32_t start)
    {
        handle_ = h;
        offset_ = start - modelMilliseconds();
        setMillisecondSource(&read);
    }
    ~CardClock() { setMillisecondSource(nullptr); }
    CardClock(const CardClock &) = delete;
    CardClock &operator=(const CardClock &) = delete;

private:
    static uint32_t modelMilliseconds() { return static_cast<uint32_t>(hudaqSimNow(handle_) / 1000000); }
    static uint32_t read() { return modelMilliseconds() + offset_; }

    static inline HUDAQHANDLE handle_ = 0;
    static inline uint32_t offset_ = 0;
};
