// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new file under a name no other file has, for writing a result beside
// its final name. One file per platform: UniqueFilePosix.cpp,
// UniqueFileWin32.cpp.

namespace check {

// Creates and opens for writing a new file named by pattern, whose last six
// characters, "XXXXXX", are replaced to make the name unique. The file gets
// the permissions any new file of the user gets. Returns its descriptor, or
// -1 with errno telling why.
int createUniqueFile(char *pattern);

// Opens the file at path, made by createUniqueFile, for writing again,
// emptied, as createUniqueFile opens it: on Windows in binary mode, so that
// a line feed stays one byte. Its descriptor, or -1 with errno telling why.
int reopenUniqueFile(const char *path);

// Removes the file at path, made by createUniqueFile. Allocates nothing for
// a path an immediate end holds (shorter than PATH_MAX), so that the stop
// handler may call it. False when it failed.
bool removeUniqueFile(const char *path) noexcept;

}  // namespace check
