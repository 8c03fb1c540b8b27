// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The call-stack walker: walks the calling thread's stack from a processor
// context and reports the symbol set-up, the system, every module loaded in
// the process and every frame through virtual callbacks. Each callback
// formats one line and hands it to onOutput, whose base writes it to
// standard error. Modules, symbols and source lines come from libdwfl, which
// also unwinds; its types stay inside the kit.

#include "StackWalkerBase.h"

#include <memory>
#include <sys/types.h>
#include <ucontext.h>

struct Dwfl_Frame;
struct StackWalkSession;  // libdwfl's state and the walk in progress

class StackWalker : public StackWalkerBase {
public:
    // searchPath (may be null) comes first in the symbol search path. A
    // module's file version is read by versionReader (may be null) and else
    // taken from its versioned file name.
    explicit StackWalker(unsigned options = OptionsAll, const char *searchPath = nullptr,
                         FileVersionReader versionReader = nullptr);
    virtual ~StackWalker();

    StackWalker(const StackWalker &) = delete;
    StackWalker &operator=(const StackWalker &) = delete;

    // Walks the calling thread from context (a signal's context, or null for
    // the caller's own place). The first walk of a walker begins with the
    // set-up, system and module lines. The stack is read through readMemory
    // when given, else straight from this process's memory, so that a broken
    // stack ends the walk with an error line instead of a fault.
    void showCallstack(const ucontext_t *context = nullptr, ReadMemoryFunction readMemory = nullptr,
                       void *userData = nullptr);

    // Walks thread of another process from context, reading that process's
    // memory through readMemory (the caller holds the right to, as its
    // tracer). The lines are those of showCallstack, for that process: its
    // modules, its program's directory in the search path.
    void showCallstackOf(pid_t process, pid_t thread, const ucontext_t &context,
                         ReadMemoryFunction readMemory, void *userData);

private:
    void setUp(pid_t process);
    void reportModules(pid_t process);
    void walkFrames(const ucontext_t &context);
    // Looks one frame up and reports it; false when the walk ends with it.
    bool reportFrame(uintptr_t pc, bool activation, uintptr_t returnAddress,
                     bool returnAddressKnown);

    static int frameCallback(Dwfl_Frame *frame, void *arg);

    unsigned options_;
    std::string givenSearchPath_;
    FileVersionReader versionReader_;
    std::unique_ptr<StackWalkSession> session_;  // from the first walk on
};
