// quorvel-check's command line, arguments split at zero bytes: parsing
// never fails other than with a usage error, and options it accepts hold
// what the run relies on.

#include "CheckOptions.h"
#include "ExitCodes.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> arguments{"quorvel-check"};
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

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
