// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegisterFile.h"

#include "PageMemory.h"

#include <atomic>
#include <new>

namespace hudaqsim {

namespace {

// The program stores with plain volatile accesses from its own threads; the
// card's side uses atomic operations on the same words.
using Word = std::atomic_ref<uint32_t>;

}  // namespace

RegisterFile::RegisterFile()
{
    for (int i = 0; i < 2; ++i) {
        void *p = allocatePages(CardRegionSize[i]);
        if (p == nullptr) {
            // The destructor does not run when the constructor throws, so the region already
            // mapped is freed here.
            if (i == 1)
                freePages(regions_[0], CardRegionSize[0]);
            throw std::bad_alloc();
        }
        regions_[i] = p;
    }
}

RegisterFile::~RegisterFile()
{
    for (int i = 0; i < 2; ++i)
        freePages(regions_[i], CardRegionSize[i]);
}

uint32_t &RegisterFile::word(SimReg reg) const
{
    const SimRegister &r = simRegisters[reg];
    return *reinterpret_cast<uint32_t *>(static_cast<char *>(regions_[r.region]) + r.offset);
}

size_t RegisterFile::observe(RegisterWrite *out)
{
    size_t count = 0;
    for (int i = 0; i < SimRegCount; ++i) {
        const SimReg reg = SimReg(i);
        Word w(word(reg));
        uint32_t written = 0;
        bool found = false;
        switch (simRegisters[reg].kind) {
        case RegKind::Control:
            written = w.load(std::memory_order_acquire);
            // Only a changed value counts: storing the same value again goes unnoticed, as does a
            // change put back before this look.
            found = written != seen_[reg];
            seen_[reg] = written;
            break;
        case RegKind::Command:
            // Reading and clearing in one step means that a command stored just after is kept for
            // the next look.
            written = w.exchange(0, std::memory_order_acq_rel);
            found = written != 0;
            break;
        case RegKind::CardOwned: {
            uint32_t now = w.load(std::memory_order_acquire);
            // Several writes since the last look: the last one counts.
            while (now != seen_[reg] && !w.compare_exchange_weak(now, seen_[reg], std::memory_order_acq_rel)) {
            }
            // A failed exchange reloads now, so after the loop it holds either the write just
            // undone or the card's own value, which means nothing to report.
            found = now != seen_[reg];
            written = now;
            break;
        }
        }
        if (found) {
            ++stats_[reg].writes;
            stats_[reg].lastValue = written;
            out[count++] = {reg, written};
        }
    }
    return count;
}

bool RegisterFile::publish(SimReg reg, uint32_t value)
{
    // The swap succeeds only while the word holds what the card last saw, so an unobserved program
    // write is not overwritten.
    uint32_t expected = seen_[reg];
    if (!Word(word(reg)).compare_exchange_strong(expected, value, std::memory_order_acq_rel))
        return false;
    // Without this the next observe would take the card's own value for a program write.
    seen_[reg] = value;
    return true;
}

void RegisterFile::resetStats()
{
    for (RegisterStats &s : stats_)
        s = RegisterStats();
}

}  // namespace hudaqsim
