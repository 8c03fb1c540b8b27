// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Abstract base of every log target: the log file, the debugger output and
// the Qt signal target.

#include <atomic>
#include <cstdint>

class MessageTarget {
public:
    explicit constexpr MessageTarget(int32_t level) noexcept : level(level) {}
    virtual ~MessageTarget();

    MessageTarget(const MessageTarget &) = delete;
    MessageTarget &operator=(const MessageTarget &) = delete;

    // Outputs one finished line (valid only during the call). Called from any
    // thread, several at once; each target applies its own level test again.
    virtual void outputMessage(int level, const char *line) = 0;

    // The highest level the target accepts. Atomic because dispatch on any
    // thread reads it while start-up may set it.
    std::atomic<int32_t> level;

protected:
    // Takes the target out of the log's dispatch and waits until calls of
    // outputMessage already under way on other threads have returned, so that
    // no line reaches a target that is being destroyed. Every subclass calls it
    // at the start of its destructor, before anything outputMessage uses goes;
    // by the time this base destructor runs, the subclass part is gone already.
    // Calling it again does nothing.
    void retire() noexcept;
};
