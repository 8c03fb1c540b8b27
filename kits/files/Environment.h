// SPDX-License-Identifier: GPL-3.0-or-later
// An environment variable's value as UTF-8 text (on Windows read through
// the wide call: a folder's name outside the ANSI code page stays whole).
#pragma once

#include <optional>
#include <string>

std::optional<std::string> environmentVariable(const char *name);
