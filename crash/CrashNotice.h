// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operator's notice of a crash: a small program of its own (the crashed
// process can show nothing), started as soon as the crash is detected, that
// says Quorvel stopped and where the report goes, and, once the crashed
// process has ended, that the report is complete and where it and the
// minidump are, with a button that opens their folder. Programs with a
// window enable it; quorvel-check runs unattended and does not. Windows
// only so far: elsewhere enabling it does nothing.

// Normal context: the notice program beside this program is used from now
// on, when it is there.
void enableCrashNotice();

// Crashed process's context, on the thread that faulted, before the report:
// starts the notice for this process, if enabled; the windows of this
// process are hidden, so that no frozen window or open menu stays in front.
void startCrashNotice() noexcept;
