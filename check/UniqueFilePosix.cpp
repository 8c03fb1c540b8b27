// SPDX-License-Identifier: GPL-3.0-or-later
#include "UniqueFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace check {

namespace {

// mkstemp makes the file readable by its owner alone.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int createUniqueFile(char *pattern)
{
    const int descriptor = mkostemp(pattern, O_CLOEXEC);
    if (descriptor >= 0)
        fchmod(descriptor, newFileMode());
    return descriptor;
}

int reopenUniqueFile(const char *path)
{
    return ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
}

bool removeUniqueFile(const char *path) noexcept
{
    return ::unlink(path) == 0;
}

}  // namespace check
