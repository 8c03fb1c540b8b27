// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-check's entry: crash handler, command line, log, then one run of
// the card whose verdict is the exit code.

#include "CheckLogging.h"
#include "CheckOptions.h"
#include "CheckRun.h"
#include "CompareCommand.h"
#include "ExitCodes.h"
#include "StopSignals.h"
#include "CrashHandler.h"
#include "logging/LogMessage.h"
#include "logging/VersionNote.h"
#include "kits/files/ProgramArguments.h"

#include <cstdlib>
#include <iostream>
#include <string>

QUORVEL_VERSION_NOTE(QUORVEL_FILE_VERSION, "quorvel-check");

int main(int argc, char *argv[])
{
    installCrashReportFilter();

    ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();
    // Two finished runs compared: no card, no log.
    if (argc > 1 && std::string(argv[1]) == check::CompareCommandName)
        return check::runCompare(argc - 1, argv + 1, std::cout, std::cerr);

    const check::ParsedCommandLine parsed = check::parseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitCode;

    // Kept until the process ends: a stop signal after the outputs have
    // stated the exit code cannot change it (std::exit leaves it in place).
    const check::StopSignals stopSignals;
    // The log starts once the outputs are ready: a run refused before
    // writes nothing at all.
    const auto startLog = [&] {
        check::setupCheckLogging(parsed.options->logDirectory);
        std::string commandLine;
        for (int i = 0; i < argc; ++i)
            commandLine += (i == 0 ? "" : " ") + std::string(argv[i]);
        LogMessage(Info, "quorvel-check started: %s", commandLine.c_str()).send();
    };
    try {
        std::exit(check::runCheck(*parsed.options, std::cout, std::cerr, startLog));
    } catch (const LogMessage &failure) {
        // No writer thread: nothing can be logged, so say it here.
        std::cerr << "quorvel-check: " << failure.text() << "\n";
        std::exit(check::ExitUsage);
    }
}
