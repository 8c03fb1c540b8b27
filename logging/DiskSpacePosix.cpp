// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskSpace.h"

#include <sys/statvfs.h>

bool availableDiskSpace(const char *directory, uint64_t &bytesAvailable) noexcept
{
    struct statvfs info;
    if (::statvfs(directory, &info) != 0)
        return false;
    // f_bavail, not f_bfree: the blocks an unprivileged caller may use.
    bytesAvailable = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}
