// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thread's own alternate signal stack, on which the crash handler runs, so
// that a stack overflow is reported too.

// Gives the calling thread an alternate signal stack large enough for a
// crash report; it is released when the thread ends. A thread that has none
// still reports every crash but a stack overflow. Runs in normal context.
// Returns false when the stack cannot be set up.
bool installAlternateSignalStack();
