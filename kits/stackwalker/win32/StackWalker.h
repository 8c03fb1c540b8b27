// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The call-stack walker on Windows: walks a thread's stack from a processor
// context with the debug-help library (dbghelp, loaded at run time) and
// reports the symbol set-up, the system, every module loaded in the process
// and every frame through virtual callbacks. Each callback formats one line
// and hands it to onOutput, whose base passes it to OutputDebugStringA.
// The callbacks and lines are those of the Linux walker (../StackWalker.h).

#include "../StackWalkerBase.h"
#include "SymbolFile.h"

#include <map>
#include <memory>
#include <windows.h>

struct DbgHelp;  // the library and its functions

class StackWalker : public StackWalkerBase {
public:
    // Walks this process (GetCurrentProcessId, GetCurrentProcess).
    // searchPath (may be null) comes first in the symbol search path. A
    // module's file version is read by versionReader (may be null) and else
    // from its version resource.
    explicit StackWalker(unsigned options = OptionsAll, const char *searchPath = nullptr,
                         FileVersionReader versionReader = nullptr);
    virtual ~StackWalker();

    StackWalker(const StackWalker &) = delete;
    StackWalker &operator=(const StackWalker &) = delete;

    // Walks `thread` from `context` (an exception's context record). The
    // first walk of a walker begins with the set-up, system and module
    // lines. The stack is read through readMemory when given, else straight
    // from this process's memory.
    void showCallstack(HANDLE thread, const CONTEXT *context,
                       ReadMemoryFunction readMemory = nullptr, void *userData = nullptr);

private:
    bool setUp();
    void reportModules();
    // An entry's name, and its source line, from dbghelp.
    void nameFromDbgHelp(uint64_t pc, CallstackEntry &entry);
    // Where neither the symbol file nor dbghelp named the function.
    void nameFromExports(uint64_t base, uint64_t pc, CallstackEntry &entry);
    void lineFromDbgHelp(uint64_t pc, CallstackEntry &entry);
    // The symbol file beside the module at base; null when it has none.
    const SymbolFile *symbolFile(uint64_t base);

    unsigned options_;
    std::string givenSearchPath_;
    FileVersionReader versionReader_;
    DWORD processId_;
    HANDLE process_;
    std::unique_ptr<DbgHelp> dbghelp_;  // from the first walk on
    std::map<uint64_t, std::unique_ptr<SymbolFile>> symbolFiles_;  // null: none
};
