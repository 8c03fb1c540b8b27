// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileVersion.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <windows.h>

namespace {
// The first language and code page of the block's translation list.
struct Translation {
    WORD language;
    WORD codePage;
};

// Copies the string value `name` of the block's first translation into
// `field`, cut to its room; false when the block has no such value.
bool readString(const void *block, const Translation &translation, const char *name,
                char (&field)[FileVersion::TextSize])
{
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation.language,
                  translation.codePage, name);
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, query, &value, &length) || value == nullptr || length == 0)
        return false;
    const std::size_t size = strnlen(static_cast<const char *>(value), FileVersion::TextSize - 1);
    std::memcpy(field, value, size);
    field[size] = '\0';
    return true;
}
}

bool readFileVersion(const char *path, FileVersion &version) noexcept
{
    version = FileVersion{};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return false;
    const std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block || !GetFileVersionInfoA(path, 0, size, block.get()))
        return false;

    // The numeric version of the root block, as the crash report's module
    // lines show it.
    void *root = nullptr;
    UINT rootSize = 0;
    if (VerQueryValueA(block.get(), "\\", &root, &rootSize) && rootSize >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(root);
        version.parts = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                         HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    }

    // Without a translation entry the texts are unavailable.
    void *translations = nullptr;
    UINT translationsSize = 0;
    if (VerQueryValueA(block.get(), "\\VarFileInfo\\Translation", &translations, &translationsSize)
        && translationsSize >= sizeof(Translation)) {
        const Translation first = *static_cast<const Translation *>(translations);
        version.hasFileVersion = readString(block.get(), first, "FileVersion", version.fileVersion);
        version.hasInternalName =
            readString(block.get(), first, "InternalName", version.internalName);
    }
    return true;
}
