// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileVersion.h"

#include "kits/files/WideText.h"

#include <algorithm>
#include <cwchar>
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
// `field` as UTF-8, cut to its room at a character's start; false when the
// block has no such value.
bool readString(const void *block, const Translation &translation, const wchar_t *name,
                char (&field)[FileVersion::TextSize])
{
    wchar_t query[64];
    std::swprintf(query, sizeof query / sizeof query[0], L"\\StringFileInfo\\%04x%04x\\%ls",
                  translation.language, translation.codePage, name);
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, query, &value, &length) || value == nullptr || length == 0)
        return false;
    // Each UTF-16 unit takes at most three bytes of UTF-8.
    const auto *text = static_cast<const wchar_t *>(value);
    const int units = static_cast<int>(wcsnlen(text, std::min<std::size_t>(length, FileVersion::TextSize - 1)));
    char utf8[FileVersion::TextSize * 3];
    std::size_t size = static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text, units, utf8, sizeof utf8, nullptr, nullptr));
    if (size >= FileVersion::TextSize) {
        // Cut at the start of a character.
        size = FileVersion::TextSize - 1;
        while (size > 0 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80)
            --size;
    }
    std::memcpy(field, utf8, size);
    field[size] = '\0';
    return true;
}
}

bool readFileVersion(const char *path, FileVersion &version) noexcept
{
    version = FileVersion{};
    std::wstring name;
    if (!widened(path, name))
        return false;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0)
        return false;
    const std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block || !GetFileVersionInfoW(name.c_str(), 0, size, block.get()))
        return false;

    // The numeric version of the root block, as the crash report's module
    // lines show it.
    void *root = nullptr;
    UINT rootSize = 0;
    if (VerQueryValueW(block.get(), L"\\", &root, &rootSize) && rootSize >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(root);
        version.parts = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                         HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    }

    // Without a translation entry the texts are unavailable.
    void *translations = nullptr;
    UINT translationsSize = 0;
    if (VerQueryValueW(block.get(), L"\\VarFileInfo\\Translation", &translations, &translationsSize)
        && translationsSize >= sizeof(Translation)) {
        const Translation first = *static_cast<const Translation *>(translations);
        version.hasFileVersion = readString(block.get(), first, L"FileVersion", version.fileVersion);
        version.hasInternalName =
            readString(block.get(), first, L"InternalName", version.internalName);
    }
    return true;
}
