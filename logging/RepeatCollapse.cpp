// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepeatCollapse.h"

#include "LogLine.h"
#include "LogMessage.h"
#include "LogTargets.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t RememberedTextSize = 1023;  // text part with line feed, and terminator
constexpr int32_t NothingRemembered = 255;

struct RepeatState {
    char letter = 0;
    char text[RememberedTextSize] = {};
    int32_t level = NothingRemembered;
    uint32_t repeatCount = 0;
};
constinit RepeatState repeatState;  // guarded by repeatLock

struct Summary {
    int32_t level;
    char line[LogLineBufferSize];
};

// 10, 11, 20, 30 … 90, 100, 110, 200 … and so on in every decade.
bool isMilestone(uint32_t count)
{
    if (count < 10)
        return false;
    uint32_t power = 1;
    while (count / power >= 10)
        power *= 10;
    return count % power == 0 || count == power + power / 10;
}

// Called under repeatLock. A summary that does not fit its buffer is cut and
// still ends with a line feed.
void formatSummary(Summary &summary)
{
    summary.level = repeatState.level;
    const int prefix = formatLogPrefix(summary.line, summaryLetter(repeatState.level));
    const std::size_t room = sizeof summary.line - prefix;
    const int written = std::snprintf(summary.line + prefix, room, "Repeated %" PRIu32 " times: %s",
                                      repeatState.repeatCount, repeatState.text);
    if (written < 0 || static_cast<std::size_t>(written) >= room) {
        summary.line[sizeof summary.line - 2] = '\n';
        summary.line[sizeof summary.line - 1] = '\0';
    }
}
}

bool collapseRepeat(int level, const char *line, int prefixLength)
{
    const char *text = line + prefixLength;
    const std::size_t textLength = std::strlen(text);
    // A text part too long for the remembered field is never remembered: it
    // cannot be compared whole, and collapsing it on a cut copy would swallow
    // different messages that only share their beginning.
    const bool fits = textLength < RememberedTextSize;

    Summary summary;
    bool summaryDue = false;
    bool dispatch = true;
    {
        std::lock_guard<ProcessLock> guard(repeatLock);
        const bool repeat = fits && repeatState.level == level && repeatState.letter == line[0]
                            && std::memcmp(repeatState.text, text, textLength + 1) == 0;
        if (repeat) {
            ++repeatState.repeatCount;
            if (isMilestone(repeatState.repeatCount)) {
                formatSummary(summary);
                summaryDue = true;
            }
            dispatch = repeatState.repeatCount < 2;
        } else {
            if (repeatState.repeatCount >= 2 && !isMilestone(repeatState.repeatCount)) {
                formatSummary(summary);
                summaryDue = true;
            }
            if (fits) {
                repeatState.letter = line[0];
                std::memcpy(repeatState.text, text, textLength + 1);
                repeatState.level = level;
            } else {
                repeatState.letter = 0;
                repeatState.text[0] = '\0';
                repeatState.level = NothingRemembered;
            }
            repeatState.repeatCount = 0;
        }
    }
    if (summaryDue)
        dispatchLogLine(summary.level, summary.line);
    return dispatch;
}
