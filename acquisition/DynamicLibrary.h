// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading a shared library by name at run time and finding its functions.
// One file per platform: DynamicLibraryPosix.cpp, DynamicLibraryWin32.cpp.

#include <string>

// The library's handle, or null with the loader's reason in *error.
void *loadLibrary(const char *name, std::string *error);
// The symbol's address, or null with the loader's reason in *error.
void *findSymbol(void *library, const char *symbol, std::string *error);
void unloadLibrary(void *library);
