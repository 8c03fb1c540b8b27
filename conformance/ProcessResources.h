// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a process holds that a device library could leak: descriptors (or
// handles), memory mappings and threads, counted now.

namespace conformance {

struct ProcessResources {
    long descriptors = 0;
    long mappings = 0;      // neighbours alike may count as one
    long mappedKiB = 0;     // the address space in use
    long threads = 0;
};

ProcessResources processResources();

}  // namespace conformance
