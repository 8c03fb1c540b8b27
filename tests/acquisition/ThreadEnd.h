// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end of a thread as the system sees it, for a detached thread that
// cannot be joined: its function returning is not yet its end, and a
// process that ends while one of its threads is still ending has seen Wine
// kill it.

#include <chrono>

class ThreadEnd {
public:
    // For the calling thread.
    static ThreadEnd ofThisThread();
    ThreadEnd(ThreadEnd &&other) noexcept;
    ThreadEnd &operator=(ThreadEnd &&other) noexcept;
    ~ThreadEnd();

    // True once the thread is gone, false if it is still there after bound.
    bool awaitWithin(std::chrono::milliseconds bound) const;

private:
    ThreadEnd() = default;
    long id_ = 0;             // POSIX: the kernel's thread identifier
    void *handle_ = nullptr;  // Windows: a handle of the thread
};
