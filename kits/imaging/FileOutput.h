// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole files written from one block of memory: one write call where the
// system takes it all at once, which a regular file does.

#include <cstddef>
#include <system_error>

// Writes size bytes of data as the file fileName, replacing the file of that
// name. The data goes to a new file beside it first, which then takes the
// name: a failed write leaves the earlier file whole and no partial file.
// A name held by a symbolic link, a directory or a special file is refused.
// False, with the reason in error, when the file cannot be written.
bool writeWholeFile(const char *fileName, const void *data, std::size_t size,
                    std::error_code &error);
