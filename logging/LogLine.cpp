#include "LogLine.h"

#include "LogMessage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    for (char *c = begin; c != end; ++c) {
        if (*c == '\n' || *c == '\r')
            *c = ' ';
    }
}

int formatLogPrefix(char *buffer, char letter)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The buffer holds the prefix's 27 characters and the terminator; a year
    // beyond four digits would be cut rather than overflow it.
    const int written = std::snprintf(buffer, LogPrefixLength + 1,
                                      "%c %04d/%02d/%02d %02d:%02d:%02d.%03d  ", letter,
                                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                      local.tm_hour, local.tm_min, local.tm_sec,
                                      static_cast<int>(millis));
    return written < 0 ? 0 : std::min(written, static_cast<int>(LogPrefixLength));
}
