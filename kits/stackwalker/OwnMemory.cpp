// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and, inside a crash report, in the crashed
// process's context.

#include "OwnMemory.h"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Where the kernel refuses process_vm_readv (a seccomp profile may), the
// memory is copied directly: reading the own stack must still work.
// AddressSanitizer must not check this copy: the stack it reads holds the
// redzones of instrumented frames.
__attribute__((no_sanitize("address"))) void copyDirectly(uintptr_t address, void *buffer,
                                                          std::size_t size)
{
    const volatile unsigned char *source = reinterpret_cast<const volatile unsigned char *>(address);
    unsigned char *target = static_cast<unsigned char *>(buffer);
    for (std::size_t i = 0; i < size; ++i)
        target[i] = source[i];
}

}  // namespace

bool readOwnMemory(uintptr_t address, void *buffer, std::size_t size)
{
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void *>(address), size};
    ssize_t read = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (read == static_cast<ssize_t>(size))
        return true;
    if (read < 0 && (errno == ENOSYS || errno == EPERM)) {
        copyDirectly(address, buffer, size);
        return true;
    }
    return false;
}
