// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleVersion.h"

#include "FileVersion.h"

// Packs a file's four 16-bit version parts into one number: 1, 2, 3, 4 become 0x0001000200030004.
uint64_t moduleFileVersion(const char *path)
{
    FileVersion version;
    if (!readFileVersion(path, version))
        return 0;
    uint64_t packed = 0;
    for (uint16_t part : version.parts)
        packed = (packed << 16) | part;
    return packed;
}
