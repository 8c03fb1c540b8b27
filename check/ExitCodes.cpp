// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExitCodes.h"

namespace check {

// How the run ended comes before its verdict: an interrupted run gives 4 even if passed() holds,
// and only endings without a case here are judged by passed().
int exitCode(const Verdict &verdict)
{
    switch (verdict.ending.end) {
    case RunEnd::NoCard:
        return ExitNoCard;
    case RunEnd::Interrupted:
        return ExitInterrupted;
    case RunEnd::BaselineRefused:
        return ExitUsage;
    default:
        break;
    }
    return verdict.passed() ? ExitPass : ExitFail;
}

}  // namespace check
