// SPDX-License-Identifier: GPL-3.0-or-later
// The thread's entry in /proc/self/task goes once the kernel is done with it.
#include "ThreadEnd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

// Takes the calling thread's kernel identifier, hands it on by move, and polls until stat no
// longer finds that identifier's entry or the bound has passed.
ThreadEnd ThreadEnd::ofThisThread()
{
    ThreadEnd end;
    end.id_ = long(gettid());
    return end;
}

ThreadEnd::ThreadEnd(ThreadEnd &&other) noexcept : id_(std::exchange(other.id_, 0)) {}

ThreadEnd &ThreadEnd::operator=(ThreadEnd &&other) noexcept
{
    id_ = std::exchange(other.id_, 0);
    return *this;
}

ThreadEnd::~ThreadEnd() = default;

bool ThreadEnd::awaitWithin(std::chrono::milliseconds bound) const
{
    const std::string task = "/proc/self/task/" + std::to_string(id_);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    struct stat entry;
    while (stat(task.c_str(), &entry) == 0) {
        // The deadline counts only while the entry exists, so a zero bound still looks once and a
        // thread already gone gives true.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
