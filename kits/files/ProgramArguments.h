// SPDX-License-Identifier: GPL-3.0-or-later
// The program's arguments as UTF-8, in argc/argv form. On Windows they are
// read from the wide command line: the C run-time's argv holds them in the
// ANSI code page, which loses every character outside it.
#pragma once

#include <string>
#include <vector>

class ProgramArguments {
public:
    ProgramArguments(int argc, char **argv);
    ProgramArguments(const ProgramArguments &) = delete;
    ProgramArguments &operator=(const ProgramArguments &) = delete;

    int count() const { return static_cast<int>(texts_.size()); }
    // NUL-terminated, as argv is.
    char **values() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char *> pointers_;
};

// The platform's part: the texts.
std::vector<std::string> programArgumentTexts(int argc, char **argv);
