// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's stack walker inside the crashed process, where the crash
// walker cannot walk it from outside: every line of the kit goes into the
// log, then to standard error, as the kit's own output would write it.

#include "StackWalker.h"

class SendrikStackWalker : public StackWalker {
public:
    // Module lines carry the file version of the module's version note, or
    // else of its versioned file name.
    explicit SendrikStackWalker(unsigned options = OptionsAll, const char *searchPath = nullptr);

protected:
    // Runs wherever the walk runs: in normal context, or in the crashed
    // process's context during a crash report.
    void onOutput(const char *text) override;
};
