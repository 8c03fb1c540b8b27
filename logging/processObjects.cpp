// The log's process-wide objects. They live in this one translation unit so
// that their order of construction is fixed, and they are destroyed in the
// reverse order: qtTarget (qtTargetObject.cpp, built after these) first,
// debugTarget last.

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
[[gnu::init_priority(LogFilesInitPriority)]] LogFile spareLogFile(100000, 1);
// The program's log: start-up configures and attaches it.
[[gnu::init_priority(LogFilesInitPriority)]] LogFile mainLogFile(10000000, 99);
