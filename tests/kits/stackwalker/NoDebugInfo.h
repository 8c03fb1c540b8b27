// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A function in a module built without debug information.

extern "C" int noDebugInfoFunction(int value);
