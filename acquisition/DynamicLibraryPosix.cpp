// SPDX-License-Identifier: GPL-3.0-or-later
#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace {

std::string lastError()
{
    const char *text = dlerror();
    return text ? text : "unknown error";
}

}  // namespace

void *loadLibrary(const char *name, std::string *error)
{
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
