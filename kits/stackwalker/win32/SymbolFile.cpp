// SPDX-License-Identifier: GPL-3.0-or-later
#include "SymbolFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads a text symbol table into memory and looks addresses up in it. load checks the signature
// line, then puts each F, S or L record into its own vector; find searches functions and lines
// separately, so either half of a Place may stay empty. Records keep their file order, so F and L
// records must come by ascending start for the binary search.
constexpr char Signature[] = "QUORVEL-SYMBOLS 1";

// The last entry starting at or before address; end when none.
template <typename Entries>
auto lastAtOrBefore(const Entries &entries, uint64_t address)
{
    // This is the first entry past address, so the one before it is wanted: with starts 0x10 and
    // 0x20, 0x1f yields 0x10.
    auto after = std::upper_bound(entries.begin(), entries.end(), address,
                                  [](uint64_t a, const auto &entry) { return a < entry.start; });
    return after == entries.begin() ? entries.end() : after - 1;
}

}  // namespace

bool SymbolFile::load(const std::wstring &path)
{
    // Opened by its wide name, whatever the folder is called.
    std::ifstream in{std::filesystem::path(path)};
    std::string text;
    if (!std::getline(in, text) || text != Signature)
        return false;
    functions_.clear();
    sources_.clear();
    lines_.clear();
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        char kind = 0;
        fields >> kind;
        if (kind == 'F') {
            Function f{};
            fields >> std::hex >> f.start >> f.size >> std::ws;
            std::getline(fields, f.name);
            functions_.push_back(std::move(f));
        } else if (kind == 'S') {
            std::size_t number = 0;
            fields >> number >> std::ws;
            sources_.resize(std::max(sources_.size(), number + 1));
            std::getline(fields, sources_[number]);
        } else if (kind == 'L') {
            Line l{};
            fields >> std::hex >> l.start >> std::dec >> l.line >> l.source;
            lines_.push_back(l);
        }
        // An empty line or a malformed field fails the load; an unknown kind letter is skipped.
        if (fields.fail())
            return false;
    }
    return true;
}

SymbolFile::Place SymbolFile::find(uint64_t address) const
{
    Place place;
    const auto function = lastAtOrBefore(functions_, address);
    // start is at most address here, so the subtraction cannot wrap.
    if (function != functions_.end() && address - function->start < function->size)
        place.function = function->name;
    const auto line = lastAtOrBefore(lines_, address);
    // load does not check source against the S records, so it is bounded here.
    if (line != lines_.end() && line->line != 0 && line->source < sources_.size()) {
        place.file = sources_[line->source];
        place.line = line->line;
    }
    return place;
}
