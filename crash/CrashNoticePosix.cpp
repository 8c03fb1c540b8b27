// SPDX-License-Identifier: GPL-3.0-or-later
// No notice program on POSIX yet: the report goes to the log alone.
#include "CrashNotice.h"

void enableCrashNotice() {}

void startCrashNotice() noexcept {}
