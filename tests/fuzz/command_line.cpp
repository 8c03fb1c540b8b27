// SPDX-License-Identifier: GPL-3.0-or-later
// The command line up to the window: arguments split at zero bytes; every
// argument is logged once unless an option took it as its value, and every
// step refers to the arguments' own bytes.

#include "CommandLineOptions.h"
#include "FuzzArguments.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const FuzzArguments command("quorvel", data, size);
    const std::vector<std::string> &arguments = command.arguments;
    const std::vector<const char *> &argv = command.argv;

    const std::vector<CommandLineStep> steps = commandLineSteps(int(arguments.size()), argv.data());
    std::size_t next = 1;  // the argument the next step is about
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const CommandLineStep &step = steps[i];
        FUZZ_CHECK(next < arguments.size() || step.kind == CommandLineStep::AboutDialog);
        switch (step.kind) {
        case CommandLineStep::LogArgument:
            FUZZ_CHECK(step.text.data() == argv[next]);
            ++next;
            break;
        case CommandLineStep::ConfigurationFile:
        case CommandLineStep::Locale:
            FUZZ_CHECK(i > 0 && steps[i - 1].kind == CommandLineStep::LogArgument);
            FUZZ_CHECK(step.text.data() == argv[next]);
            FUZZ_CHECK(step.text.size() == arguments[next].size());
            ++next;
            break;
        case CommandLineStep::AboutDialog:
            FUZZ_CHECK(i > 0 && steps[i - 1].text == "--version");
            break;
        }
    }
    // Only a value-taking option as the last argument goes without its value.
    FUZZ_CHECK(next == arguments.size());
    return 0;
}
