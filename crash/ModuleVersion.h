// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file version that module lines of the crash report show.

#include <cstdint>

// The four parts of the version note in the file at path, packed as the
// stack walker takes them (most significant first); 0 for none. Normal
// context, or the crashed process's inside the in-process walk.
uint64_t moduleFileVersion(const char *path);
