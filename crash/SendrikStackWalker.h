#pragma once
// The program's stack walker: every line of the kit goes into the log, then
// to the kit's own output (standard error).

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
