// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoaderReasons.h"

std::string missingLibraryReason()
{
    return "No such file or directory";
}

std::string notALibraryReason()
{
    // The wording of glibc's dlopen for a file lacking the ELF magic.
    return "invalid ELF header";
}
