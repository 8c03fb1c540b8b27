// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedMutex.h"

// Tries the global name first and the local one only after that fails; the warning carries the
// first failure in both remaining cases.
std::string takeNamedMutex(const char *globalName, const char *localName)
{
    std::string failure;
    if (createNamedMutex(globalName, failure))
        return {};
    std::string localFailure;
    if (createNamedMutex(localName, localFailure))
        return "Named mutex: " + failure + "; \"" + namedMutexPath(localName) + "\" is held instead.";
    return "Named mutex: " + failure + "; " + localFailure + " either; the program runs without a named mutex.";
}
