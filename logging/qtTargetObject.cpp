// The process-wide Qt target. It is built after the log files
// (processObjects.cpp gives them an earlier priority), so it is destroyed
// before them, as the log's order of objects asks.

#include "LogMessage.h"
#include "TgtQt.h"

TgtQt qtTarget(Paranoid);
