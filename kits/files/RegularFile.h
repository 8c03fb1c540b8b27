// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files opened by name, for the program's own output and for the
// configuration check: only a regular file, or a name still free, is ever
// opened. A symbolic link planted under the name is not followed, and a FIFO
// or a device never blocks the caller.

#include <sys/types.h>
#include <system_error>

// OtherUser: a regular file, but another user's, where only our own will do.
enum class NameTakenBy { Nothing, SymbolicLink, Directory, SpecialFile, OtherUser };

// "a symbolic link", "a directory", "a special file", "a file of another user";
// "nothing" for Nothing.
const char *describe(NameTakenBy what) noexcept;

// What other than a regular file holds the name now, without following a
// link; Nothing when it is a regular file, free, or cannot be examined.
NameTakenBy nameTakenBy(const char *path) noexcept;

// Whether a symbolic link under the name is refused (files the program
// writes) or followed to what it names (a file the user chose to read).
enum class Links { Refuse, Follow };

// open(2) with O_NONBLOCK and O_CLOEXEC added, and O_NOFOLLOW unless links are
// followed. Returns the descriptor, or -1: with `taken` set when the name is
// held by something other than a regular file, else with `taken` Nothing
// and errno telling why.
int openRegularFile(const char *path, int flags, mode_t mode, NameTakenBy &taken,
                    Links links = Links::Refuse) noexcept;

// The error for a refused name: "the name is taken by a symbolic link", ...
std::error_code nameTakenError(NameTakenBy what) noexcept;
