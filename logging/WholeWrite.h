// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole buffer to a descriptor with `write`: safe in a signal
// handler, and for a crashed process that may have no heap.

#include <cstddef>

// Writes all of data, again after a short write or an interruption; false
// when the system fails.
bool writeWhole(int fd, const char *data, std::size_t size) noexcept;
