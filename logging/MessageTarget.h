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
};
