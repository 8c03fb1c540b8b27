// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide Qt signal target, attached by the window's log set-up.

#include "TgtQt.h"

#include "LogMessage.h"

TgtQt qtTarget(Paranoid);
