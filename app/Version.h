// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's version and build number (shown in the About dialog) and the
// version data embedded in its file (read back by the log header and the
// crash report).

#include <string_view>

inline constexpr char ProgramVersion[] = "0.13";
inline constexpr int ProgramBuildNumber = 20200214;

inline constexpr char ProgramFileVersion[] = "0.13.0.0";
inline constexpr char ProgramInternalName[] = "quorvel";

static_assert(std::string_view(ProgramFileVersion).starts_with(ProgramVersion),
              "the file version begins with the program's version");
