// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the walker takes from a processor context. x86-64 only: the register
// layout of ucontext_t is the processor's.

#include <cstdint>
#include <ucontext.h>

#if !defined(__x86_64__)
#error "The processor context is read for x86-64 only."
#endif

// DWARF registers 0 to 16 of x86-64: rax, rdx, rcx, rbx, rsi, rdi, rbp, rsp,
// r8 to r15, then the return-address column, which holds the instruction
// pointer.
constexpr int ContextRegisterCount = 17;

void contextRegisters(const ucontext_t &context, uint64_t (&registers)[ContextRegisterCount]);

// The instruction the context stands at (the faulting one, for a fault).
uintptr_t contextInstructionAddress(const ucontext_t &context);
