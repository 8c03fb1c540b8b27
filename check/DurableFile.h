// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result file made durable and given its name in one step, so that after
// a crash or a power cut the name holds the old file or the whole new one.
// One file per platform: DurableFilePosix.cpp, DurableFileWin32.cpp.

#include <string>

namespace check {

// Writes what was written to descriptor through to the disk. Empty on
// success, else the reason.
std::string syncFile(int descriptor);

// Gives the file temporary the name path, replacing a file of that name in
// one step, and makes the new name durable. Empty on success, else the
// reason; temporary is then left as it was.
std::string replaceFile(const std::string &temporary, const std::string &path);

// The same at an immediate end (a second stop signal), where nothing may be
// allocated: in one step, nothing synced. False when it failed.
bool replaceFileAtOnce(const char *temporary, const char *path) noexcept;

}  // namespace check
