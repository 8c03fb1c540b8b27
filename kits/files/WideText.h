// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only. The program's text is UTF-8; the system's wide (…W) calls
// take UTF-16, and the ANSI ones would lose every character outside the
// code page. Every path, module, environment and symbol call converts here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// An ill-formed sequence becomes U+FFFD either way.
std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view utf16);

// For callers that may not throw: false when memory ran out.
bool widened(const char *utf8, std::wstring &utf16) noexcept;
// For callers that may not allocate either: into utf16's capacity units,
// the NUL included; false when it does not fit. UTF-16 needs no more units
// than the text has bytes.
bool widened(const char *utf8, wchar_t *utf16, std::size_t capacity) noexcept;

// The length of a NUL-terminated wide text: for system answers in buffers.
std::string narrowed(const wchar_t *utf16);
