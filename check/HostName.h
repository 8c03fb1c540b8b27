// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine's name as the lab knows the bench: the JUnit report's
// hostname and the Pushgateway's instance. One file per platform:
// HostNamePosix.cpp, HostNameWin32.cpp.

#include <string>

namespace check {

// "localhost" when the system gives none.
std::string hostName();

}  // namespace check
