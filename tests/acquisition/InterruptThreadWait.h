// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests that drive an interrupt thread on the simulated card's manual clock
// go in step with it: a frame raised while the thread is still on its last
// pass would be seen only with the next one.

#include "hudaq_sim_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

// For what must happen at once; only a fault waits this long.
inline constexpr auto Patience = std::chrono::seconds(10);

// The interrupt thread and the thread that polls, both in a transfer: the
// card's clock moves on its own only when both wait.
inline constexpr uint32_t WaitingThreads = 2;

// Until the interrupt thread on card h waits (again): every pass before it
// is done. Use with ASSERT_NO_FATAL_FAILURE.
inline void awaitIrqWait(HUDAQHANDLE h)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (hudaqSimWaiters(h) < 1)
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the interrupt thread does not wait";
}
