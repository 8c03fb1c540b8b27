// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlternateSignalStack.h"

#include <csignal>
#include <cstddef>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The module report alone overflows 64 KiB; a whole report fits in 1 MiB.
constexpr std::size_t StackSize = 1024 * 1024;

// A mapping with an inaccessible page below the stack, so that an overflow
// of the handler itself faults instead of overwriting other memory.
class AlternateStack {
public:
    // Normal context: the thread is ending.
    ~AlternateStack()
    {
        if (!base_)
            return;
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == stackStart()
            && !(current.ss_flags & SS_ONSTACK)) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            munmap(base_, guardSize() + StackSize);
        }
    }

    // Normal context.
    bool install()
    {
        if (base_)
            return true;
        void *base = mmap(nullptr, guardSize() + StackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED)
            return false;
        base_ = static_cast<char *>(base);
        stack_t stack{};
        stack.ss_sp = stackStart();
        stack.ss_size = StackSize;
        if (mprotect(base_, guardSize(), PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
            munmap(base_, guardSize() + StackSize);
            base_ = nullptr;
            return false;
        }
        return true;
    }

private:
    static std::size_t guardSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
    void *stackStart() const { return base_ + guardSize(); }

    char *base_ = nullptr;
};

thread_local AlternateStack threadStack;

}  // namespace

// Normal context.
bool installAlternateSignalStack()
{
    return threadStack.install();
}
