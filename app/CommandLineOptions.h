// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line read into steps, without acting on any: what each
// argument asks for, in command-line order. Kept apart from Qt and the window
// so that it can be checked on any bytes.

#include <string_view>
#include <vector>

struct CommandLineStep {
    enum Kind {
        LogArgument,        // "Command line argument %s." for text
        ConfigurationFile,  // check the file named by text, byte for byte
        Locale,             // text replaces the locale name
        AboutDialog,        // "--version"
    };
    Kind kind;
    std::string_view text;  // an argument, as given; empty for AboutDialog
};

// Options match whole arguments, byte for byte and case-sensitively; a value
// an option takes is neither logged nor looked at as an option. A
// value-taking option as the last argument does nothing. argv[0] is skipped;
// the steps refer to the arguments' own bytes.
std::vector<CommandLineStep> commandLineSteps(int argc, const char *const *argv);
