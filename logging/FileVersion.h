// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the version data that a program or library carries in its file on
// disk: on Linux the version note of its ELF file (VersionNote.h gives the
// format), on Windows its version resource.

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
    // when the file version is missing or is not a version. On Windows they
    // are the resource's numeric version.
    std::array<uint16_t, 4> parts{};
};

// Reads the version note of the ELF file at `path` into `version`. Returns
// true when the file carries a version note, even one with values missing
// (their has... flags stay false); false when it has none, or cannot be
// read, or is not an ELF file of this machine's byte order; `version` is then
// left empty. On Windows: true when the file has a version resource; the
// texts are those of its first translation. The ELF form uses only open,
// pread and close and no heap, so a signal handler may call it.
bool readFileVersion(const char *path, FileVersion &version) noexcept;
