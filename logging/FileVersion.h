// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the version data that a program or library embeds in its ELF file
// (VersionNote.h gives the format) from the file on disk.

#include <array>
#include <cstddef>
#include <cstdint>

struct FileVersion {
    // Room for each text, terminator included; a longer value is cut.
    static constexpr std::size_t TextSize = 128;

    bool hasFileVersion = false;
    char fileVersion[TextSize] = {};  // as written, such as "0.13.0.0"
    bool hasInternalName = false;
    char internalName[TextSize] = {};
    // The file version's four 16-bit parts, most significant first; all 0
    // when the file version is missing or is not a version.
    std::array<uint16_t, 4> parts{};
};

// Reads the version note of the ELF file at `path` into `version`. Returns
// true when the file carries a version note, even one with values missing
// (their has... flags stay false); false when it has none, or cannot be
// read, or is not an ELF file of this machine's byte order; `version` is then
// left empty. Uses only open, pread and close and no heap, so a signal handler
// may call it.
bool readFileVersion(const char *path, FileVersion &version) noexcept;
