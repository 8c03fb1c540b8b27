// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy for memory that another process reads next (the display server's
// shared segments): the stores go past the processor's cache, so that the
// copy neither reads the target's old lines first nor fills the cache with
// what this process will not read again.

#include <cstddef>

void copyPastTheCache(void *to, const void *from, size_t bytes);
