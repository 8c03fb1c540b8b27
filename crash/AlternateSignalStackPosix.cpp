// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlternateSignalStack.h"

#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The module report alone overflows 64 KiB; a whole report fits in 1 MiB.
constexpr std::size_t StackSize = 1024 * 1024;

std::size_t guardSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Normal context: the thread that owned the stack at base is ending.
void releaseStack(void *base)
{
    char *const start = static_cast<char *>(base) + guardSize();
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == start && !(current.ss_flags & SS_ONSTACK)) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(base, guardSize() + StackSize);
    }
}

// The stack is released by a thread-specific key's destructor, not by a
// thread_local object's: registering the latter takes the dynamic loader's
// lock, which a dlopen stuck on a FIFO or a slow disk holds for good, and a
// thread starting then (the log's writer) would wait behind it.
pthread_once_t keyOnce = PTHREAD_ONCE_INIT;
pthread_key_t stackKey;
bool keyMade = false;

void makeKey()
{
    keyMade = pthread_key_create(&stackKey, releaseStack) == 0;
}

}  // namespace

// Normal context. A mapping with an inaccessible page below the stack, so
// that an overflow of the handler itself faults instead of overwriting other
// memory.
bool installAlternateSignalStack()
{
    pthread_once(&keyOnce, makeKey);
    if (keyMade && pthread_getspecific(stackKey))
        return true;
    void *base = mmap(nullptr, guardSize() + StackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return false;
    stack_t stack{};
    stack.ss_sp = static_cast<char *>(base) + guardSize();
    stack.ss_size = StackSize;
    if (mprotect(base, guardSize(), PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
        munmap(base, guardSize() + StackSize);
        return false;
    }
    if (keyMade)
        pthread_setspecific(stackKey, base);
    return true;
}
