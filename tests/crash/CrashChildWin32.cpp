// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows crash child: sets up the log in the directory it is given,
// installs the crash handler and crashes in the way it is asked to. Each
// crashing line carries a marker comment, by which the test finds its number.
//
//   crash_child <null-write|null-worker|divide|exception> <log directory>

#include "CrashHandler.h"
#include "LogFile.h"
#include "LogMessage.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

int *volatile nullTarget = nullptr;
volatile int one = 1;
volatile int zero = 0;

// On one line: Wine's dbghelp gives the faulting store the line where the
// function begins.
__attribute__((noinline)) void writeThroughNull(int *target) { *target = 1; }  // crash line: null write

__attribute__((noinline)) int divide(int dividend, int divisor)
{
    return dividend / divisor;  // crash line: divide
}

__attribute__((noinline)) void throwUncaught()
{
    throw std::runtime_error("nobody catches this");  // crash line: throw
}

int usage()
{
    std::fprintf(stderr, "usage: crash_child null-write|null-worker|divide|exception <log directory>\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    const std::string_view mode = argv[1];
    mainLogFile.level = Debug;
    mainLogFile.configure(argv[2], "Pelvar_GUI", "log", 2);
    attachMessageTarget(&mainLogFile);
    logFlags = FlattenLines;
    installCrashReportFilter();

    if (mode == "null-write")
        writeThroughNull(nullTarget);
    else if (mode == "null-worker")
        std::thread([] { writeThroughNull(nullTarget); }).join();
    else if (mode == "divide")
        return divide(one, zero);
    else if (mode == "exception")
        throwUncaught();
    else
        return usage();
    return 0;
}
