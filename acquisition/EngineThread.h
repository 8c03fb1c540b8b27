// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread of the engine that can be waited for with a bound: a thread
// that does not end in time (stuck inside the device library) is left to
// run on its own instead of being joined for good.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class EngineThread {
public:
    EngineThread() = default;
    // A thread still set is left running on its own.
    ~EngineThread();
    EngineThread(const EngineThread &) = delete;
    EngineThread &operator=(const EngineThread &) = delete;

    // Runs body on a new thread; false, with nothing set, when no thread can
    // be made. body must own (or co-own) everything it touches, since it
    // may outlive this handle.
    bool run(std::function<int()> body);
    bool isSet() const { return completion_ != nullptr; }
    // Waits up to timeout for the thread to end. Once it has, the thread is
    // joined, its exit code kept and the handle cleared: true.
    bool waitFor(std::chrono::milliseconds timeout);
    // Leaves a thread that has not ended to run on its own; clears the handle.
    void detach();
    // The exit code of the last thread that waitFor saw end.
    int exitCode() const { return exitCode_; }

private:
    struct Completion {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        int exitCode = 0;
    };

    std::thread thread_;
    std::shared_ptr<Completion> completion_;
    int exitCode_ = 0;
};
