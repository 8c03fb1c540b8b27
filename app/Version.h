#pragma once
// The program's version and build number, shown in the About dialog.

inline constexpr char ProgramVersion[] = "0.13";
inline constexpr int ProgramBuildNumber = 20200214;
