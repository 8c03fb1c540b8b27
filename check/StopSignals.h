// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (on Windows the console's
// Ctrl+C, Ctrl+Break and close) during a run: the first asks the run to
// stop cleanly (video stopped, card closed, outputs written); a second one
// ends the process at once, after putting the output files in order: what
// is complete keeps its name, what would be half-written is removed. Once
// the outputs have stated the verdict and the exit code, the run is settled
// and stop signals change nothing: the process ends with that code.

#include <string>

namespace check {

class StopSignals {
public:
    // Installs the handlers; the destructor gives back the earlier ones.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    static bool stopRequested() noexcept;
    // The outputs are written and the exit code is theirs: from now on
    // every stop signal is ignored.
    static void settle() noexcept;
    // At an immediate end, the file at path is renamed to renameTo, or
    // removed when renameTo is empty. False when there is no room for it
    // (a path too long, too many files). Called from the thread that
    // installed the handlers; forgetAbortFile takes it back.
    static bool addAbortFile(const std::string &path, const std::string &renameTo);
    static void forgetAbortFile(const std::string &path);

    // The platform's handler, in signal context: once settled does
    // nothing; else counts the request, and for the second and later ones
    // puts the output files in order and returns true, and the handler then
    // ends the process.
    static bool onStopRequest() noexcept;
};

// The platform's side (StopSignalsPosix.cpp, StopSignalsWin32.cpp).
void installStopHandlers();
void restoreStopHandlers();

}  // namespace check
