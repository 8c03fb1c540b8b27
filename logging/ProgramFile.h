// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running program's file on disk and when a file was last written.

#include <cstddef>

// Writes the full path of the running program's file into `buffer`,
// zero-terminated; false when it cannot be had or does not fit.
bool programFilePath(char *buffer, std::size_t size) noexcept;

// A file's last-write time as the file system records it (UTC).
struct FileTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// False, with `time` left as it was, when the time cannot be had.
bool fileModificationTime(const char *path, FileTime &time) noexcept;
