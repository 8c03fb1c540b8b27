// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskSpace.h"

#include "kits/files/WideText.h"

#include <windows.h>

bool availableDiskSpace(const char *directory, uint64_t &bytesAvailable) noexcept
{
    // The first figure: the bytes the caller may use, within any quota.
    ULARGE_INTEGER available;
    std::wstring name;
    if (!widened(directory, name) || !GetDiskFreeSpaceExW(name.c_str(), &available, nullptr, nullptr))
        return false;
    bytesAvailable = available.QuadPart;
    return true;
}
