// SPDX-License-Identifier: GPL-3.0-or-later
// A handle of the thread's own, signalled when the thread has ended.
#include "ThreadEnd.h"

#include <windows.h>

#include <utility>

ThreadEnd ThreadEnd::ofThisThread()
{
    ThreadEnd end;
    end.handle_ = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    return end;
}

ThreadEnd::ThreadEnd(ThreadEnd &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr))
{
}

ThreadEnd &ThreadEnd::operator=(ThreadEnd &&other) noexcept
{
    std::swap(handle_, other.handle_);
    return *this;
}

ThreadEnd::~ThreadEnd()
{
    if (handle_)
        CloseHandle(handle_);
}

bool ThreadEnd::awaitWithin(std::chrono::milliseconds bound) const
{
    return handle_ && WaitForSingleObject(handle_, DWORD(bound.count())) == WAIT_OBJECT_0;
}
