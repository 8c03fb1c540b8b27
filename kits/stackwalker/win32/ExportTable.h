// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A function's name from a module's export table, for a module shipped
// without debug information or symbol file (Qt's DLLs): the export at or
// nearest below the address. A static function between two exports is named
// after the export before it, so the offset from that export is given too.
// Runs wherever the walk runs (the module is mapped into this process).

#include <cstdint>
#include <string>

struct ExportedName {
    std::string name;  // empty when the module exports nothing below address
    uint64_t offset = 0;
};

ExportedName exportedNameAt(uint64_t moduleBase, uint64_t address);
