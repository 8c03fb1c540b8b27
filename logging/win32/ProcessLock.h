// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock of the log's process-wide state: it must exist from the moment
// the process is loaded to its very end (constant-initialised, never torn
// down before its last user). MinGW's std::mutex is neither, a slim
// reader/writer lock is both.

#include <windows.h>

class ProcessLock {
public:
    constexpr ProcessLock() noexcept = default;
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
    bool try_lock() noexcept { return TryAcquireSRWLockExclusive(&lock_) != 0; }
    void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};
