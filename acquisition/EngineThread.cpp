// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineThread.h"

#include <system_error>
#include <utility>

// Runs a body on a std::thread whose end can be awaited with a time limit, which join alone does
// not offer. Thread and handle share a Completion: the thread leaves its exit code and done flag
// there, and waitFor joins only after seeing done. Shared ownership keeps it alive for a detached
// thread.
EngineThread::~EngineThread()
{
    if (isSet())
        detach();
}

// Must not be called while a thread is set: assigning to a joinable std::thread terminates the
// program.
bool EngineThread::run(std::function<int()> body)
{
    auto completion = std::make_shared<Completion>();
    try {
        thread_ = std::thread([completion, body = std::move(body)] {
            const int code = body();
            {
                const std::lock_guard lock(completion->mutex);
                completion->exitCode = code;
                completion->done = true;
            }
            completion->ended.notify_all();
        });
    } catch (const std::system_error &) {
        return false;
    }
    completion_ = std::move(completion);
    return true;
}

bool EngineThread::waitFor(std::chrono::milliseconds timeout)
{
    if (!isSet())
        return true;
    {
        std::unique_lock lock(completion_->mutex);
        if (!completion_->ended.wait_for(lock, timeout, [this] { return completion_->done; }))
            return false;
        exitCode_ = completion_->exitCode;
    }
    thread_.join();
    completion_.reset();
    return true;
}

void EngineThread::detach()
{
    if (thread_.joinable())
        thread_.detach();
    completion_.reset();
}
