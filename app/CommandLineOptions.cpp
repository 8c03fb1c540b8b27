// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLineOptions.h"

std::vector<CommandLineStep> commandLineSteps(int argc, const char *const *argv)
{
    std::vector<CommandLineStep> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Pushed before the options are matched, so an argument's log step precedes its action and
        // unknown arguments are logged too.
        steps.push_back({CommandLineStep::LogArgument, argument});
        if (argument == "--config" || argument == "-c") {
            // The ++i consumes the value, so the loop skips it: "-c -L x" checks a file named -L
            // and then only logs x.
            if (i + 1 < argc)
                steps.push_back({CommandLineStep::ConfigurationFile, argv[++i]});
        } else if (argument == "-L") {
            if (i + 1 < argc)
                steps.push_back({CommandLineStep::Locale, argv[++i]});
        } else if (argument == "--version") {
            steps.push_back({CommandLineStep::AboutDialog, {}});
        }
    }
    return steps;
}
