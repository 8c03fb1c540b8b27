// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's version data, embedded in its own ELF file so that the log
// header and the crash report can read it back from the file on disk.
//
// Format: one ELF note (in a PT_NOTE segment of the linked file), 4-byte
// aligned:
//   namesz = 8, descsz, type = VersionNoteType (1), name "Quorvel\0",
//   desc: a sequence of key/value pairs, each key and each value a
//         zero-terminated string, padded with zeros to a multiple of 4.
// Keys: "FileVersion" (1 to 4 decimal parts of 0..65535 joined by '.', such
// as "0.13.0.0") and "InternalName" (such as "quorvel"). A key that is not
// there is a value missing; a file without such a note has no version data.
//
// The program embeds its note once, at namespace scope in one source file:
//     QUORVEL_VERSION_NOTE("0.13.0.0", "quorvel");
// The file version is checked when compiling.

#include <array>
#include <cstddef>
#include <cstdint>

namespace versionnote {

inline constexpr char NoteName[] = "Quorvel";
inline constexpr uint32_t VersionNoteType = 1;
inline constexpr char FileVersionKey[] = "FileVersion";
inline constexpr char InternalNameKey[] = "InternalName";

// A file version as four 16-bit parts, most significant first.
struct VersionParts {
    bool valid = false;
    std::array<uint16_t, 4> parts{};
};

// Parses 1 to 4 decimal parts separated by '.', each at most 65535; missing
// trailing parts are 0. Reads at most `length` characters or up to a zero.
constexpr VersionParts parseVersion(const char *text, std::size_t length = SIZE_MAX)
{
    VersionParts result;
    std::size_t part = 0;
    uint32_t value = 0;
    bool digits = false;
    for (std::size_t i = 0; i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            if (value > 0xFFFF)
                return {};
            digits = true;
        } else if (c == '.' && digits && part < 3) {
            result.parts[part++] = static_cast<uint16_t>(value);
            value = 0;
            digits = false;
        } else {
            return {};
        }
    }
    if (!digits)
        return {};
    result.parts[part] = static_cast<uint16_t>(value);
    result.valid = true;
    return result;
}

constexpr std::size_t padded(std::size_t size)
{
    return (size + 3) & ~std::size_t{3};
}

template <std::size_t DescSize>
struct alignas(4) Note {
    uint32_t namesz;
    uint32_t descsz;
    uint32_t type;
    char name[padded(sizeof(NoteName))];
    char desc[padded(DescSize)];
};

// Builds a note whose desc is the given strings one after the other, each
// with its terminator: keys and values alternating.
template <std::size_t... Sizes>
constexpr Note<(Sizes + ...)> makeNote(const char (&...strings)[Sizes])
{
    static_assert(sizeof...(Sizes) % 2 == 0, "keys and values come in pairs");
    Note<(Sizes + ...)> note{};
    note.namesz = sizeof(NoteName);
    note.descsz = (Sizes + ...);
    note.type = VersionNoteType;
    for (std::size_t i = 0; i < sizeof(NoteName); ++i)
        note.name[i] = NoteName[i];
    std::size_t at = 0;
    auto append = [&](const char *text, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            note.desc[at++] = text[i];
    };
    (append(strings, Sizes), ...);
    return note;
}

}  // namespace versionnote

// Embeds a version note made of the given key/value string literals under
// the variable name `name`. QUORVEL_VERSION_NOTE is the program's form; this
// one also lets a test leave a value out.
#define QUORVEL_VERSION_NOTE_ENTRIES(name, ...)                                          \
    alignas(4) [[gnu::used, gnu::retain, gnu::section(".note.quorvel.version")]]       \
    static constexpr auto name = ::versionnote::makeNote(__VA_ARGS__)

#define QUORVEL_VERSION_NOTE(fileVersion, internalName)                                 \
    static_assert(::versionnote::parseVersion(fileVersion).valid,                       \
                  "the file version is 1 to 4 numbers of 0 to 65535 joined by '.'");     \
    QUORVEL_VERSION_NOTE_ENTRIES(quorvelVersionNote, ::versionnote::FileVersionKey,     \
                                 fileVersion, ::versionnote::InternalNameKey, internalName)
