// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogLine.h"

#include "LogMessage.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {
constexpr char messageLetters[] = "FSEWITDP-";
constexpr char summaryLetters[] = "fsewitdp-";
static_assert(sizeof(messageLetters) == Other + 2 && sizeof(summaryLetters) == Other + 2);

char letterAt(const char *letters, int level)
{
    return letters[level >= Fatal && level <= Other ? level : Other];
}
}

char levelLetter(int level)
{
    return letterAt(messageLetters, level);
}

char summaryLetter(int level)
{
    return letterAt(summaryLetters, level);
}

void flattenLineBreaks(char *begin, char *end)
{
    // Stores every byte, so that the compiler can do many at once.
    for (char *c = begin; c != end; ++c)
        *c = (*c == '\n' || *c == '\r') ? ' ' : *c;
}

namespace {

constexpr std::size_t EscapeLength = 4;  // "\xNN"

bool isEscaped(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
}

}  // namespace

std::size_t escapeGrowth(const char *begin, const char *end)
{
    std::size_t growth = 0;
    for (const char *c = begin; c != end; ++c)
        growth += isEscaped(*c) ? EscapeLength - 1 : 0;
    return growth;
}

std::size_t escapeControls(const char *begin, const char *end, char *out, std::size_t room)
{
    std::size_t written = 0;
    for (const char *c = begin; c != end; ++c) {
        if (!isEscaped(*c)) {
            if (written == room)
                break;
            out[written++] = *c;
            continue;
        }
        if (written + EscapeLength > room)
            break;
        const auto byte = static_cast<unsigned char>(*c);
        out[written++] = '\\';
        out[written++] = 'x';
        out[written++] = "0123456789abcdef"[byte >> 4];
        out[written++] = "0123456789abcdef"[byte & 0xF];
    }
    return written;
}

int formatLogPrefix(char *buffer, char letter)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Lines come many to a millisecond: each thread forms the prefix once per
    // millisecond and copies it for the rest, putting in the letter alone.
    // localtime_r takes glibc's time-zone lock: with several threads logging
    // it was a third of a message's cost. Each thread converts a second once;
    // a time-zone change (tzset) made while the program runs therefore shows
    // from the next second on.
    thread_local struct {
        bool known;
        std::time_t seconds;
        std::tm local;
        int64_t milliseconds;
        char prefix[LogPrefixLength + 1];
    } converted{};
    if (!converted.known || converted.milliseconds != milliseconds) {
        const std::time_t seconds = system_clock::to_time_t(now);
        if (!converted.known || converted.seconds != seconds) {
            localtime_r(&seconds, &converted.local);
            converted.seconds = seconds;
        }
        const int millis = static_cast<int>(milliseconds % 1000);
        formatLogPrefixAt(converted.prefix, ' ', converted.local, millis);
        converted.milliseconds = milliseconds;
        converted.known = true;
    }
    std::memcpy(buffer, converted.prefix, sizeof converted.prefix);
    buffer[0] = letter;
    return static_cast<int>(LogPrefixLength);
}

int formatLogPrefixAt(char *buffer, char letter, const std::tm &local, int millis)
{
    // "%c %04d/%02d/%02d %02d:%02d:%02d.%03d  " written by hand: snprintf took
    // a third of the cost of a typical message. Each field keeps its last
    // digits, so even a year beyond four digits cannot lengthen the prefix.
    char *out = buffer;
    const auto put = [&out](int field, int digits) {
        unsigned value = static_cast<unsigned>(field);
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<char>('0' + value % 10);
        out += digits;
    };
    *out++ = letter;
    *out++ = ' ';
    put(local.tm_year + 1900, 4);
    *out++ = '/';
    put(local.tm_mon + 1, 2);
    *out++ = '/';
    put(local.tm_mday, 2);
    *out++ = ' ';
    put(local.tm_hour, 2);
    *out++ = ':';
    put(local.tm_min, 2);
    *out++ = ':';
    put(local.tm_sec, 2);
    *out++ = '.';
    put(millis, 3);
    *out++ = ' ';
    *out++ = ' ';
    *out = '\0';
    return static_cast<int>(out - buffer);
}
