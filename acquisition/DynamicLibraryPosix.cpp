// SPDX-License-Identifier: GPL-3.0-or-later
#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

namespace {

std::string lastError()
{
    const char *text = dlerror();
    return text ? text : "unknown error";
}

// A name with a slash is a path the loader opens as it is: only a regular
// file may be loaded, since opening a FIFO or a device blocks (with the
// loader's lock held) or reads what is no library.
bool isLoadablePath(const char *name, std::string *error)
{
    if (!std::strchr(name, '/'))
        return true;
    struct stat status {};
    if (stat(name, &status) != 0)
        return true;  // the loader says why it cannot be opened
    if (S_ISREG(status.st_mode))
        return true;
    *error = S_ISDIR(status.st_mode)    ? "a directory, not a regular file"
             : S_ISFIFO(status.st_mode) ? "a FIFO, not a regular file"
             : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device, not a regular file"
                                                                  : "not a regular file";
    return false;
}

}  // namespace

void *loadLibrary(const char *name, std::string *error)
{
    if (!isLoadablePath(name, error))
        return nullptr;
    // Every function resolved now, so that a broken library fails here and
    // not at its first call.
    void *library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        *error = lastError();
    return library;
}

void *findSymbol(void *library, const char *symbol, std::string *error)
{
    dlerror();
    void *address = dlsym(library, symbol);
    if (!address)
        *error = lastError();
    return address;
}

void unloadLibrary(void *library) { dlclose(library); }
