// SPDX-License-Identifier: GPL-3.0-or-later
#include "SendrikStackWalker.h"

#include "CrashReportLines.h"
#include "ModuleVersion.h"

// Normal context, or the crashed process's context inside a crash report.
SendrikStackWalker::SendrikStackWalker(unsigned options, const char *searchPath)
    : StackWalker(options, searchPath, moduleFileVersion)
{
}

// Normal context, or the crashed process's context inside a crash report.
void SendrikStackWalker::onOutput(const char *text)
{
    // Into the log and to standard error, as the crash walker's lines go.
    reportCallStackLine(text);
}
