// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform's side of writing a whole file under its name: one file per
// platform, FileReplacePosix.cpp and FileReplaceWin32.cpp.

#include <cstddef>
#include <string>
#include <system_error>

// Where the file's own name begins in path, after its last separator.
std::size_t fileNameStart(const std::string &path);

// Gives the file at `from` the name `to`, replacing any file of that name,
// by name (a link there is replaced, not followed). The system's error, or
// none.
std::error_code replaceFile(const char *from, const char *to);
