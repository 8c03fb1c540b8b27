// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A broken property in a fuzz target: said on standard error, then the
// process aborts, which libFuzzer and the replay test both report.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (false)
