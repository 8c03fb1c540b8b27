// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the crash handler and the crash walker, a process of its own, talk.
//
//   quorvel-crashwalk <process id> <thread id> <context address>
//
// The walker's standard input is a pipe: it attaches once it has read one
// byte from it, when the crashed process has allowed it to. Its standard
// output is a pipe too: the stack walker's lines, each with its line break,
// in order, and after the last of them the end line: a walk without it did
// not finish. The context address is that of the crashed thread's processor
// context (a ucontext_t) in the crashed process.

inline constexpr const char CrashWalkerName[] = "quorvel-crashwalk";
inline constexpr int CrashWalkerArguments = 4;  // program name included
inline constexpr char CrashWalkerEndLine[] = "end\n";

// Exit codes of the walker besides 0, the first two without a line written.
inline constexpr int CrashWalkerUsage = 2;
inline constexpr int CrashWalkerCannotAttach = 3;
// Every line and the end line, but not one frame among them (the walker
// ran out of memory, say): the crash handler walks again.
inline constexpr int CrashWalkerNoFrame = 4;
