// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedMutex.h"

#include "kits/files/WideText.h"

#include <system_error>
#include <windows.h>

std::string namedMutexPath(const char *name)
{
    return name;
}

bool createNamedMutex(const char *name, std::string &failure)
{
    // Created only: the handle is never closed and goes with the process,
    // which another process can see by opening the same name. A "Global\"
    // name needs a right that a user in a remote session may lack.
    if (CreateMutexW(nullptr, FALSE, widened(name).c_str()) != nullptr)
        return true;
    failure = std::string("mutex \"") + name + "\" cannot be created: " +
              std::system_category().message(static_cast<int>(GetLastError()));
    return false;
}
