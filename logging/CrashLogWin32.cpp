// SPDX-License-Identifier: GPL-3.0-or-later
// On Windows the log's current file is open without write sharing, so no
// second handle can append to it: the report's lines go through the log's
// own queue, which the unhandled-exception filter may use (it runs in the
// crashed thread's normal context, not in a signal handler), and the report
// flushes the log before the process ends.

#include "CrashLog.h"

#include "LogMessage.h"

#include <string>

void prepareCrashLog() noexcept {}

void keepCrashLogFile(const char *) noexcept {}

void writeCrashLogLine(const char *lead, const char *text, const char *tail) noexcept
{
    try {
        // One finished text, so that a long line reaches the log whole.
        const std::string line = std::string(lead) + text + tail;
        LogMessage(line.c_str(), Fatal).send();
    } catch (...) {
        // A heap too broken to build the line loses the line.
    }
}
