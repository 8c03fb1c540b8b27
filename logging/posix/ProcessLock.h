// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock of the log's process-wide state: it must exist from the moment
// the process is loaded to its very end (constant-initialised, never torn
// down before its last user). The C library's mutex is both.

#include <mutex>

using ProcessLock = std::mutex;
