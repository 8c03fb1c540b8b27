// SPDX-License-Identifier: GPL-3.0-or-later
// A file system path from and to the program's UTF-8 text. A path made from
// a plain std::string takes it in the ANSI code page on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path utf8Path(std::string_view text)
{
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t *>(text.data()), text.size()));
}

inline std::string utf8Text(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
