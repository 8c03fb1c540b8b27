// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free space for the log files.

#include <cstdint>

// Asks for the bytes available to the caller on the file system that holds
// `directory`; false when that cannot be had.
using FreeSpaceQuery = bool (*)(const char *directory, uint64_t &bytesAvailable);

// The system's answer; the log file asks through a FreeSpaceQuery so that a
// test can put its own figure in place.
bool availableDiskSpace(const char *directory, uint64_t &bytesAvailable) noexcept;
