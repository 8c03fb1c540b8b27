// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-check's command line, arguments split at zero bytes: parsing
// never fails other than with a usage error, and options it accepts hold
// what the run relies on.

#include "CheckOptions.h"
#include "ExitCodes.h"
#include "FuzzArguments.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const FuzzArguments command("quorvel-check", data, size);
    const std::vector<std::string> &arguments = command.arguments;
    const std::vector<const char *> &argv = command.argv;

    std::ostringstream out, err;
    const check::ParsedCommandLine parsed =
        check::parseCommandLine(int(arguments.size()), argv.data(), out, err);
    if (!parsed.options) {
        FUZZ_CHECK(parsed.exitCode == 0 || parsed.exitCode == check::ExitUsage);
        FUZZ_CHECK(parsed.exitCode == 0 || !err.str().empty());
        return 0;
    }
    const check::CheckOptions &options = *parsed.options;
    FUZZ_CHECK(options.duration.count() > 0);
    FUZZ_CHECK(!options.frames || *options.frames > 0);
    FUZZ_CHECK(!options.rate1 || *options.rate1 > 0);
    FUZZ_CHECK(!options.rate2 || *options.rate2 > 0);
    FUZZ_CHECK(!options.logDirectory.empty());

    // Every argument read as a duration: one that parses is positive.
    for (const std::string &argument : arguments) {
        const auto duration = check::parseDuration(argument);
        FUZZ_CHECK(!duration || duration->count() > 0);
    }
    return 0;
}
