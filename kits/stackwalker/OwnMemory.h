// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads this process's own memory without faulting on an address that is
// not mapped, so that a broken stack cannot crash the walk reading it.

#include <cstddef>
#include <cstdint>

// Copies size bytes at address into buffer; false when they cannot be read.
bool readOwnMemory(uintptr_t address, void *buffer, std::size_t size);
