// SPDX-License-Identifier: GPL-3.0-or-later
#include "WideText.h"

#include <climits>
#include <cwchar>
#include <windows.h>

namespace {

int lengthOf(std::size_t size)
{
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

}  // namespace

std::wstring widened(std::string_view utf8)
{
    const int size = lengthOf(utf8.size());
    if (size == 0)
        return {};
    std::wstring utf16(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
                       L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, utf16.data(), static_cast<int>(utf16.size()));
    return utf16;
}

std::string narrowed(std::wstring_view utf16)
{
    const int size = lengthOf(utf16.size());
    if (size == 0)
        return {};
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                        nullptr);
    return utf8;
}

std::string narrowed(const wchar_t *utf16)
{
    return narrowed(std::wstring_view(utf16, std::wcslen(utf16)));
}

bool widened(const char *utf8, std::wstring &utf16) noexcept
{
    try {
        utf16 = widened(std::string_view(utf8));
        return true;
    } catch (...) {
        return false;
    }
}

bool widened(const char *utf8, wchar_t *utf16, std::size_t capacity) noexcept
{
    // With no room at all the call would only measure.
    return capacity != 0 && MultiByteToWideChar(CP_UTF8, 0, utf8, -1, utf16, lengthOf(capacity)) != 0;
}
