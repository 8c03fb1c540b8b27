// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Words of the reason the platform's loader gives for a library file that is
// missing, and for a file that is no library: LoaderReasonsPosix.cpp,
// LoaderReasonsWin32.cpp.

#include <string>

std::string missingLibraryReason();
std::string notALibraryReason();
