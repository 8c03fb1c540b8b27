// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in normal context and, inside a crash report, in the crashed
// process's context.

#include "ProcessorContext.h"

void contextRegisters(const ucontext_t &context, uint64_t (&registers)[ContextRegisterCount])
{
    static constexpr int order[ContextRegisterCount] = {
        REG_RAX, REG_RDX, REG_RCX, REG_RBX, REG_RSI, REG_RDI, REG_RBP, REG_RSP, REG_R8,
        REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP,
    };
    for (int i = 0; i < ContextRegisterCount; ++i)
        registers[i] = static_cast<uint64_t>(context.uc_mcontext.gregs[order[i]]);
}

uintptr_t contextInstructionAddress(const ucontext_t &context)
{
    return static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
}
