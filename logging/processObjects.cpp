// SPDX-License-Identifier: GPL-3.0-or-later
// The log's process-wide objects. They live in this one translation unit so
// that their order of construction is fixed, and they are destroyed in the
// reverse order: mainLogFile first, debugTarget last. The Qt target, qtTarget,
// lives in the Qt target's own library (qtTarget.cpp); it retires itself
// from the target list when it goes, whenever that is.

#include "DebugMessageTarget.h"
#include "LogFile.h"
#include "LogMessage.h"
#include "RepeatCollapse.h"

#include <mutex>

// Constant-initialised: usable from the moment the process is loaded, and its
// destructor is registered first, so it runs last.
constinit DebugMessageTarget debugTarget(Debug);

constinit ProcessLock repeatLock;

// Built, destroyed, and otherwise never used.
LogFile spareLogFile(100000, 1);
// The program's log: start-up configures and attaches it.
LogFile mainLogFile(10000000, 99);
