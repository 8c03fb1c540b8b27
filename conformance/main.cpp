// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-conformance's entry: crash handler, command line, log, then the
// suite, whose totals are the exit code.

#include "CheckLogging.h"
#include "ConformanceOptions.h"
#include "ConformanceRun.h"
#include "CrashHandler.h"
#include "ExitCodes.h"
#include "logging/LogMessage.h"
#include "logging/VersionNote.h"
#include "kits/files/ProgramArguments.h"

#include <iostream>
#include <string>

QUORVEL_VERSION_NOTE(QUORVEL_FILE_VERSION, "quorvel-conformance");

namespace {

constexpr char LogFilePrefix[] = "Quorvel_conformance";

}  // namespace

int main(int argc, char *argv[])
{
    // Comes first, so that a crash while the arguments are parsed or the log is set up is reported
    // too.
    installCrashReportFilter();
    // The count and values used from here on are those this object gives. It stays in scope until
    // main returns, and so outlives each use of argv.
    ProgramArguments arguments(argc, argv);
    argc = arguments.count();
    argv = arguments.values();

    const conformance::ParsedCommandLine parsed =
        conformance::parseCommandLine(argc, argv, std::cout, std::cerr);
    // Without options there is nothing to run, and the parser has already chosen the exit code.
    if (!parsed.options)
        return parsed.exitCode;
    // A run that only lists needs no log, so it does not depend on the log directory.
    if (!parsed.options->list) {
        try {
            check::setupCheckLogging(parsed.options->logDirectory, LogFilePrefix);
        } catch (const LogMessage &failure) {
            // There is no log to write to at this point, so the reason goes to the error stream.
            std::cerr << "quorvel-conformance: " << failure.text() << "\n";
            return check::ExitUsage;
        }
        std::string commandLine;
        for (int i = 0; i < argc; ++i)
            commandLine += (i == 0 ? "" : " ") + std::string(argv[i]);
        // The command line is passed as an argument and not as the format, so a percent sign in a
        // path is logged as it stands.
        LogMessage(Info, "quorvel-conformance started: %s", commandLine.c_str()).send();
    }
    return conformance::runConformance(*parsed.options, std::cout, std::cerr);
}
