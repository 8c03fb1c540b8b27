// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The formats and place-holder texts of the walker's lines, the same on every
// platform. STACKWALKER_ADDRESS_FORMAT comes from StackWalkerBase.h.

inline constexpr const char *SymbolSetupFormat =
    "SymInit: Symbol-SearchPath: '%s', symOptions: %u, UserName: '%s'\n";
inline constexpr const char *SystemFormat = "OS-Version: %d.%d.%d (%s) 0x%x-0x%x\n";
// Adjacent literals join into one format. The arguments go through a variadic call that converts
// nothing to fit, so the address must be a uintptr_t and the size a std::size_t.
inline constexpr const char *ModuleFormat = "%s:%s (" STACKWALKER_ADDRESS_FORMAT
                                     "), size: %zu (result: %d), SymType: '%s', PDB: '%s'\n";
// Repeats ModuleFormat up to the PDB field; a change to the shared fields belongs in both.
inline constexpr const char *VersionedModuleFormat =
    "%s:%s (" STACKWALKER_ADDRESS_FORMAT
    "), size: %zu (result: %d), SymType: '%s', PDB: '%s', fileVersion: %d.%d.%d.%d\n";
inline constexpr const char *SourceFrameFormat = "%s (%d): %s\n";
inline constexpr const char *AddressFrameFormat = STACKWALKER_ADDRESS_FORMAT " (%s): %s: %s\n";
// Set-up errors pass address 0, which prints as sixteen zeros.
inline constexpr const char *ErrorFormat =
    "ERROR: %s, GetLastError: %d (Address: " STACKWALKER_ADDRESS_FORMAT ")\n";

inline constexpr const char *NoModuleName = "(module-name not available)";
// Fills the third field of AddressFrameFormat, which is used when no source file was found.
inline constexpr const char *NoFileName = "(filename not available)";
inline constexpr const char *NoFunctionName = "(function-name not available)";
