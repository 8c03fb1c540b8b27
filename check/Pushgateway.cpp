// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pushgateway.h"

#include "HttpRequest.h"
#include "logging/LogMessage.h"

namespace check {

// Sends metrics texts from a background thread that takes them out of a single slot. post() fills
// the slot and run() empties it; finish() ends the thread through halt() and then pushes the last
// text on the caller's thread. mutex_ guards the slot, stopping_ and the tally, while abandon_ is
// atomic because it is read without the lock during a request. thread_ is the last member, so the
// others exist before run() uses them.
MetricsPusher::MetricsPusher(std::string target, std::chrono::milliseconds timeout)
    : target_(std::move(target)), timeout_(timeout), thread_([this] { run(); })
{
}

MetricsPusher::~MetricsPusher()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        abandon_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void MetricsPusher::post(std::string text)
{
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(text);
    }
    wake_.notify_one();
}

void MetricsPusher::halt()
{
    {
        const std::lock_guard lock(mutex_);
        pending_.reset();
        stopping_ = true;
        abandon_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    // Cleared only after the join: finish() pushes with the same flag, and left set it would make
    // pushOne return without counting.
    abandon_ = false;
}

PushTally MetricsPusher::finish(std::string finalText)
{
    halt();
    pushOne(finalText);
    const std::lock_guard lock(mutex_);
    return tally_;
}

void MetricsPusher::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (stopping_)
            return;
        const std::string text = std::move(*pending_);
        pending_.reset();
        // Unlocked during the request, so that post() never waits for the network.
        lock.unlock();
        pushOne(text);
        lock.lock();
    }
}

void MetricsPusher::pushOne(const std::string &text)
{
    const HttpResponse response = httpRequest(HttpMethod::Put, target_, text, timeout_, &abandon_);
    // A push cut short at the end of the run is no failure: the final one
    // follows.
    if (abandon_)
        return;
    const std::string problem = response.problem();
    {
        const std::lock_guard lock(mutex_);
        ++tally_.pushes;
        if (problem.empty())
            return;
        ++tally_.failures;
        tally_.lastProblem = problem;
    }
    LogMessage(Warning, "Cannot push the metrics to %s: %s.", target_.c_str(), problem.c_str()).send();
}

}  // namespace check
