// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogMessage.h"

#include "LogLine.h"
#include "LogTargets.h"
#include "RepeatCollapse.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// Builds one log line as prefix, text, line feed and terminator, and passes it through the filters
// to the targets. The build filter runs first, so a rejected message costs no formatting and
// leaves the line null. Sending applies a stricter filter, then the repeat check, then dispatch.
// Both filters read the shared flags and highest level afresh on each call.
std::atomic<uint32_t> logFlags{CollapseRepeats | FlattenLines};

namespace {
// Cuts off SendNow: 0x106 gives level 6, Debug.
constexpr int LevelMask = 0xFF;

bool passesBuildFilter(int level)
{
    const uint32_t flags = logFlags.load(std::memory_order_relaxed);
    return level <= logMaxLevel.load(std::memory_order_relaxed) || (flags & BuildAll)
           || ((flags & AlwaysDebug) && level == Debug);
}

// Leaves out BuildAll: with a highest level of 4 and BuildAll set, a level 7 message is built but
// not dispatched unless the highest level has risen by the time it is sent.
bool passesSendFilter(int level)
{
    const uint32_t flags = logFlags.load(std::memory_order_relaxed);
    return level <= logMaxLevel.load(std::memory_order_relaxed)
           || ((flags & AlwaysDebug) && level == Debug);
}

void sendLine(int level, const char *line, int prefixLength)
{
    if (!passesSendFilter(level))
        return;
    if ((logFlags.load(std::memory_order_relaxed) & CollapseRepeats)
        && !collapseRepeat(level, line, prefixLength))
        return;
    dispatchLogLine(level, line);
}

// Ends the text at `end` with the line feed and the terminator, flattening
// the text's own line breaks first when asked to.
void finishLine(char *line, std::size_t prefixLength, std::size_t end)
{
    if (logFlags.load(std::memory_order_relaxed) & FlattenLines)
        flattenLineBreaks(line + prefixLength, line + end);
    // Stored after flattening, so the closing line feed survives it.
    line[end] = '\n';
    line[end + 1] = '\0';
}

}

// Null when memory runs out, so that the message then holds nothing rather
// than ending the process.
char *LogMessage::storageFor(std::size_t length)
{
    // The terminator needs a byte too: length 191 fills the 192 inline bytes, 192 goes to the
    // heap.
    return length < InlineLineSize ? inlineLine_ : new (std::nothrow) char[length + 1];
}

namespace {
// An owned copy of the line with its terminator in `storage`, or null.
char *copyLine(char *storage, const char *line, std::size_t length)
{
    if (storage != nullptr)
        std::memcpy(storage, line, length + 1);
    return storage;
}
}

LogMessage::LogMessage(int level, const char *format, ...)
    : level_(level & LevelMask), line_(nullptr), prefixLength_(0)
{
    if (format == nullptr || !passesBuildFilter(level_))
        return;
    char buffer[LogLineBufferSize];
    const int prefix = formatLogPrefix(buffer, levelLetter(level_));
    char *text = buffer + prefix;
    const std::size_t room = LogLineTextEnd - prefix;
    va_list args;
    va_start(args, format);
    // With a prefix of 27 the room is 992, so the text ends at 1019 at the latest, leaving space
    // for the line feed and terminator.
    const int formatted = std::vsnprintf(text, room + 1, format, args);
    va_end(args);
    // An over-long text is cut to the room; a text with a zero byte inside
    // ends there, so that the line still ends with its line feed.
    std::size_t textLength =
        formatted < 0 ? 0 : strnlen(text, std::min(static_cast<std::size_t>(formatted), room));
    if (escapeGrowth(text, text + textLength) != 0) {
        char raw[LogLineBufferSize];
        // Escaping turns one byte into four, so working in place would overwrite bytes not yet
        // read.
        std::memcpy(raw, text, textLength);
        textLength = escapeControls(raw, raw + textLength, text, room);
    }
    const std::size_t end = prefix + textLength;
    finishLine(buffer, prefix, end);
    prefixLength_ = prefix;
    // The line is sent straight from the stack buffer and not kept: line() stays null and a later
    // send() does nothing.
    if (level & SendNow)
        sendLine(level_, buffer, prefixLength_);
    else
        line_ = copyLine(storageFor(end + 1), buffer, end + 1);
}

LogMessage::LogMessage(const char *text, int level)
    : level_(level & LevelMask), line_(nullptr), prefixLength_(0)
{
    if (text == nullptr || !passesBuildFilter(level_))
        return;
    char prefix[LogPrefixLength + 1];
    const int prefixLength = formatLogPrefix(prefix, levelLetter(level_));
    const std::size_t rawLength = std::strlen(text);
    const std::size_t textLength = rawLength + escapeGrowth(text, text + rawLength);
    // The 1 is for the line feed; storageFor adds the terminator's byte.
    line_ = storageFor(prefixLength + textLength + 1);
    if (line_ == nullptr)
        return;
    std::memcpy(line_, prefix, prefixLength);
    if (textLength == rawLength)
        std::memcpy(line_ + prefixLength, text, textLength);
    else
        escapeControls(text, text + rawLength, line_ + prefixLength, textLength);
    finishLine(line_, prefixLength, prefixLength + textLength);
    prefixLength_ = prefixLength;
    if (level & SendNow)
        send();
}

LogMessage::LogMessage(const LogMessage &other)
    : level_(other.level_),
      line_(nullptr),
      prefixLength_(other.prefixLength_)
{
    // The copy gets storage of its own, since the other's line may lie inside that object.
    if (other.line_ != nullptr) {
        const std::size_t length = std::strlen(other.line_);
        line_ = copyLine(storageFor(length), other.line_, length);
    }
}

LogMessage::~LogMessage()
{
    if (line_ != inlineLine_)
        delete[] line_;
}

void LogMessage::send()
{
    if (line_ != nullptr)
        sendLine(level_, line_, prefixLength_);
}

std::string LogMessage::text() const
{
    if (!line_)
        return {};
    std::string text(line_ + prefixLength_);
    // With FlattenLines off, this also strips line breaks that ended the caller's text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}
