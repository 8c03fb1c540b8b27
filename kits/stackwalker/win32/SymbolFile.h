// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A module's symbol file, written at build time from its DWARF
// (cmake/windows-symbols.py) and installed beside it: the function, source
// file and line of an address, for the shipped module carries no debug
// information that Windows' dbghelp could read.

#include <cstdint>
#include <string>
#include <vector>

class SymbolFile {
public:
    // False when the file is missing or is no symbol file.
    bool load(const std::wstring &path);

    // The place of an address relative to the module's base: the function
    // (mangled as in the object files; empty when none holds it) and the
    // source line (line 0 when none is known).
    struct Place {
        std::string function;
        std::string file;
        int line = 0;
    };
    Place find(uint64_t address) const;

private:
    struct Function {
        uint64_t start;
        uint64_t size;
        std::string name;
    };
    struct Line {
        uint64_t start;
        int line;
        std::size_t source;
    };
    std::vector<Function> functions_;
    std::vector<std::string> sources_;
    std::vector<Line> lines_;
};
