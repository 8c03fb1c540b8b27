// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One log line: levels, the process-wide filter and target list, dispatch and
// the collapsing of repeated messages.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class MessageTarget;

enum LogLevel : int {
    Fatal = 0,
    Severe = 1,
    Error = 2,
    Warning = 3,
    Info = 4,
    Trace = 5,
    Debug = 6,
    Paranoid = 7,
    Other = 8,
};

// Bits of logFlags.
enum LogFlag : uint32_t {
    CollapseRepeats = 1,
    AlwaysDebug = 2,
    BuildAll = 4,
    FlattenLines = 8,
};

// Level bit: send the message as soon as it is built.
constexpr int SendNow = 0x100;

constexpr std::size_t LogLineBufferSize = 1024;  // a formatted line is built in this
constexpr std::size_t LogLineTextEnd = 1019;     // prefix and formatted text end here
constexpr std::size_t LogPrefixLength = 27;      // "L yyyy/mm/dd hh:mm:ss.mmm  "
constexpr std::size_t LogTargetSlots = 10;

extern std::atomic<uint32_t> logFlags;    // CollapseRepeats | FlattenLines at start
extern std::atomic<int32_t> logMaxLevel;  // highest level among attached targets

// Adds a target to the process-wide list; false for null or a full list,
// true when added or already present.
bool attachMessageTarget(MessageTarget *target);

// Writes the 27-character prefix for the letter and the current local time,
// zero-terminated, into buffer (at least LogPrefixLength + 1 bytes); returns
// the number of characters written.
int formatLogPrefix(char *buffer, char letter);

class LogMessage {
public:
    // Built from a printf-style format; the low 8 bits of level are the level.
    LogMessage(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));
    // Built from a finished text of any length: text first, level second.
    LogMessage(const char *text, int level);
    LogMessage(const LogMessage &other);
    LogMessage &operator=(const LogMessage &) = delete;
    ~LogMessage();

    // Filters the message and hands it to the targets; may be called again.
    void send();

    int level() const { return level_; }
    // The finished line, or null when there is nothing to send.
    const char *line() const { return line_; }
    int prefixLength() const { return prefixLength_; }
    // The text alone, without prefix and line break: what a program that
    // cannot log says on standard error instead.
    std::string text() const;

private:
    // A line that fits is kept inside the message: the common message then
    // costs no allocation on the thread that logs it.
    static constexpr std::size_t InlineLineSize = 192;
    // Owned storage of exactly length + 1 bytes for the line, inline when it
    // fits; null when memory runs out.
    char *storageFor(std::size_t length);

    // First, so that a line written past its room would show in the level.
    char inlineLine_[InlineLineSize];
    int32_t level_;
    char *line_;
    int32_t prefixLength_;
};
