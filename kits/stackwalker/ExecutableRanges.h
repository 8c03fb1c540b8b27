// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The address ranges of a process that hold executable code, from its
// memory map; what tells loaded code from mapped data files.

#include <cstdint>
#include <sys/types.h>
#include <utility>
#include <vector>

class ExecutableRanges {
public:
    // True when an executable mapping lies within [start, end).
    bool overlaps(uint64_t start, uint64_t end) const;

    std::vector<std::pair<uint64_t, uint64_t>> ranges;  // [start, end) each
};

// The executable mappings of process, in the order of its memory map; none
// when the map cannot be read.
ExecutableRanges executableRanges(pid_t process);
