// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loaded machine beside a test: as many threads as the machine has cores,
// each spinning until the object goes.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class BusyLoops {
public:
    BusyLoops()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyLoops()
    {
        stop_.store(true, std::memory_order_relaxed);
        for (std::thread &thread : threads_)
            thread.join();
    }
    BusyLoops(const BusyLoops &) = delete;
    BusyLoops &operator=(const BusyLoops &) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
