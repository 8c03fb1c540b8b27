// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's two register regions in page-aligned memory, and how the card
// finds the program's writes in them: it compares each register with what it
// last saw there. Not thread-safe; the card model serialises the calls.

#include "SimRegisters.h"

#include <cstddef>
#include <cstdint>

namespace hudaqsim {

struct RegisterWrite {
    SimReg reg;
    uint32_t value;
};

struct RegisterStats {
    uint32_t writes = 0;
    uint32_t lastValue = 0;
};

class RegisterFile {
public:
    RegisterFile();  // throws std::bad_alloc when the regions cannot be mapped
    ~RegisterFile();
    RegisterFile(const RegisterFile &) = delete;
    RegisterFile &operator=(const RegisterFile &) = delete;

    volatile void *region(int index) const { return regions_[index]; }

    // Finds the program's writes since the last look, in table order, into
    // out (room for SimRegCount); returns how many. Card-owned registers are
    // given back their value, commands are cleared.
    size_t observe(RegisterWrite *out);

    // The register's value as the card last saw or set it.
    uint32_t value(SimReg reg) const { return seen_[reg]; }

    // The card sets one of its own registers. False, with nothing changed,
    // when a program write got there first: observe, then try again.
    bool publish(SimReg reg, uint32_t value);

    RegisterStats stats(SimReg reg) const { return stats_[reg]; }
    void resetStats();

private:
    uint32_t &word(SimReg reg) const;

    void *regions_[2] = {};
    uint32_t seen_[SimRegCount] = {};
    RegisterStats stats_[SimRegCount];
};

}  // namespace hudaqsim
