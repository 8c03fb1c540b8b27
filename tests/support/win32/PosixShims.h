// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few POSIX calls of the tests that MinGW's C library lacks, in their
// Windows form. The Windows build includes this header in every test source,
// so that the tests read the same on both platforms.

#include <cstdlib>

inline int setenv(const char *name, const char *value, int overwrite)
{
    if (!overwrite && std::getenv(name) != nullptr)
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable from the environment.
inline int unsetenv(const char *name)
{
    return _putenv_s(name, "") == 0 ? 0 : -1;
}
