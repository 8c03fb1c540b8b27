// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArguments.h"

#include "WideText.h"

#include <windows.h>
#include <shellapi.h>

// Split as the C run-time splits them; the C run-time's own when the wide
// line cannot be had.
std::vector<std::string> programArgumentTexts(int argc, char **argv)
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(narrowed(wide[i]));
    LocalFree(wide);
    return texts;
}
