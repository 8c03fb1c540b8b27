// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way to the card's registers: exactly one aligned 32-bit volatile
// load or store per access, never merged, reordered or left out. Tests can
// watch every access through an observer; the program never sets one.

#include <cstdint>

enum class RegisterAccessKind { Read, Write };

class RegisterObserver {
public:
    virtual ~RegisterObserver() = default;
    // Called after each access (for a read with the value read), on the
    // accessing thread.
    virtual void registerAccessed(RegisterAccessKind kind, volatile void *region, uint32_t offset,
                                  uint32_t value) = 0;
};

// Tests only: null removes it. The observer must outlive every access.
void setRegisterObserver(RegisterObserver *observer);

uint32_t readRegister(volatile void *region, uint32_t offset);
void writeRegister(volatile void *region, uint32_t offset, uint32_t value);
