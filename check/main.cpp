// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-check's entry: crash handler, command line, log, then one run of
// the card whose verdict is the exit code.

#include "CheckLogging.h"
#include "CheckOptions.h"
#include "CheckRun.h"
#include "ExitCodes.h"
#include "CrashHandler.h"
#include "logging/LogMessage.h"
#include "logging/VersionNote.h"
#include "kits/files/ProgramArguments.h"

#include <iostream>
#include <string>

QUORVEL_VERSION_NOTE(QUORVEL_FILE_VERSION, "quorvel-check");

int main(int argc, char *argv[])
{
    installCrashReportFilter();

    ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();

    const check::ParsedCommandLine parsed = check::parseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options)
        return parsed.exitCode;

    try {
        check::setupCheckLogging(parsed.options->logDirectory);
    } catch (const LogMessage &failure) {
        // No writer thread: nothing can be logged, so say it here.
        std::cerr << "quorvel-check: " << failure.text() << "\n";
        return check::ExitUsage;
    }
    std::string commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine += (i == 0 ? "" : " ") + std::string(argv[i]);
    LogMessage(Info, "quorvel-check started: %s", commandLine.c_str()).send();

    return check::runCheck(*parsed.options, std::cout, std::cerr);
}
