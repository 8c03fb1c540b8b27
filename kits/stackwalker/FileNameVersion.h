// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shared library's file version from its versioned file name:
// libQt6Core.so.6.4.2 gives 6.4.2.0.

#include <cstdint>

// The four 16-bit parts, most significant first; 0 when the name carries no
// version (no ".so." suffix of one to four decimal parts, each below 65536).
uint64_t fileVersionFromName(const char *path);
