// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadStart.h"

#include <atomic>

namespace {
// One atomic slot holds the hook, so new threads may read it while another sets it.
std::atomic<ThreadStartHook> threadStartHook{nullptr};
}

void setThreadStartHook(ThreadStartHook hook) noexcept
{
    threadStartHook = hook;
}

void runThreadStartHook() noexcept
{
    if (ThreadStartHook hook = threadStartHook.load())
        hook();
}
