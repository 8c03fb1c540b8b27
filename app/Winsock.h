// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide network start-up reference. On POSIX there is nothing to
// start; the count is kept so that start-up and tear-down pair up as on
// systems that need it. Touched on the GUI thread only.

// Takes one reference; 1 on success, -1 when the network cannot be started.
int winsockStartup();

// Gives back the reference that main holds.
void winsockRelease();

// The current count, for tests.
int winsockReferenceCount();

// The platform's side (WinsockPosix.cpp, WinsockWin32.cpp): one start-up of
// the network, or its matching clean-up.
bool startNetwork();
void stopNetwork();
