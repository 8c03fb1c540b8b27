// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebuggerOutput.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Normal context, or a crashed process's context inside a crash report:
// only async-signal-safe calls.

namespace {

constexpr int Unprepared = -2;
constexpr int NoDescriptor = -1;
constexpr char OwnStandardError[] = "/proc/self/fd/2";

std::atomic<int> outputFd{Unprepared};
std::atomic<std::size_t> dropped{0};
std::atomic<long> waitedMs{0};

// Standard error as a description of its own, non-blocking, so that the
// flags of the one shared with other processes stay as they are; standard
// error itself where it cannot be opened anew (a socket) or need not be
// (a regular file does not block).
int errorOutput() noexcept
{
    int fd = outputFd.load(std::memory_order_acquire);
    if (fd != Unprepared)
        return fd;
    struct stat status {};
    if (fstat(STDERR_FILENO, &status) != 0) {
        fd = NoDescriptor;
    } else if (S_ISREG(status.st_mode)) {
        fd = STDERR_FILENO;
    } else {
        fd = open(OwnStandardError, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            fd = errno == ENXIO ? NoDescriptor : STDERR_FILENO;  // ENXIO: a FIFO with no reader
    }
    int expected = Unprepared;
    if (!outputFd.compare_exchange_strong(expected, fd)) {
        if (fd > STDERR_FILENO)
            close(fd);
        fd = expected;
    }
    return fd;
}

long nowMs() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Waits until fd takes bytes, within what is left of the budget.
bool writable(int fd) noexcept
{
    const long left = DebugOutputWaitBudgetMs - waitedMs.load(std::memory_order_relaxed);
    if (left <= 0)
        return false;
    pollfd entry{fd, POLLOUT, 0};
    const long start = nowMs();
    const int ready = poll(&entry, 1, static_cast<int>(left));
    waitedMs.fetch_add(nowMs() - start, std::memory_order_relaxed);
    return ready > 0 && (entry.revents & POLLOUT) != 0;
}

// SIGPIPE held back on this thread while it writes, and taken back out if
// the write raised it: a reader that went away costs the line, not the
// process.
bool writeWithoutSigpipe(int fd, const char *text, std::size_t length) noexcept
{
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    bool whole = true;
    while (length > 0) {
        // Pieces a pipe takes whole once it says it has room.
        const std::size_t piece = length < PIPE_BUF ? length : PIPE_BUF;
        const ssize_t written = write(fd, text, piece);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN && writable(fd))
            continue;
        if (written <= 0) {
            whole = false;
            break;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    if (!wasPending) {
        const timespec noWait{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return whole;
}

}  // namespace

void outputDebugString(const char *text) noexcept
{
    const int fd = errorOutput();
    if (fd < 0 || !writeWithoutSigpipe(fd, text, std::strlen(text)))
        dropped.fetch_add(1, std::memory_order_relaxed);
}

void outputToConsole(const char *text) noexcept { outputDebugString(text); }

std::size_t droppedDebugLines() noexcept { return dropped.load(std::memory_order_relaxed); }
