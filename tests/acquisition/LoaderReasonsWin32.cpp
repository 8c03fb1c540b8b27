// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own text for the error codes LoadLibraryA sets, up to its
// first line break or insert: Windows and Wine word them differently.

#include "LoaderReasons.h"

#include "SystemError.h"

#include <windows.h>

namespace {

std::string firstLineOf(DWORD code)
{
    char buffer[SystemErrorTextSize];
    const std::string text = systemErrorText(code, buffer, sizeof buffer);
    return text.substr(0, text.find_first_of("\r\n%"));
}

}  // namespace

std::string missingLibraryReason()
{
    return firstLineOf(ERROR_MOD_NOT_FOUND);
}

std::string notALibraryReason()
{
    return firstLineOf(ERROR_BAD_EXE_FORMAT);
}
