// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileVersion.h"

#include "VersionNote.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A version note is a few dozen bytes; anything beyond this is not ours.
constexpr std::size_t MaxDescSize = 1024;

// Owns one descriptor for as long as the object lives, so each early return in readFileVersion
// still closes the file. Reads name their own offset and keep no file position, so headers,
// segments and notes can be fetched in any order.
class ElfFile {
public:
    // A failed open leaves -1 here; callers must ask isOpen before they read.
    explicit ElfFile(const char *path) noexcept : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~ElfFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time, perhaps after the system had given its
    // number to another file.
    ElfFile(const ElfFile &) = delete;
    ElfFile &operator=(const ElfFile &) = delete;

    bool isOpen() const noexcept { return fd_ >= 0; }

    // Reads exactly `size` bytes at `offset`; false at the end of the file.
    bool read(uint64_t offset, void *buffer, std::size_t size) const noexcept
    {
        auto *bytes = static_cast<char *>(buffer);
        while (size > 0) {
            const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
            // A signal cut the call short before any byte arrived, so the same request is simply
            // repeated.
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file. The buffer may be partly filled by then, so its content
            // must not be used after false.
            if (got <= 0)
                return false;
            // pread may deliver fewer bytes than asked; the loop moves on by what came and asks
            // for the rest.
            bytes += got;
            size -= static_cast<std::size_t>(got);
            offset += static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

constexpr uint64_t alignUp(uint64_t value, uint64_t alignment)
{
    // Works only for powers of two: for 5 and 4 it gives (5 + 3) & ~3 = 8, while 8 stays 8.
    return (value + alignment - 1) & ~(alignment - 1);
}

// Copies a value into a field of FileVersion, cut to its room.
void copyText(char (&field)[FileVersion::TextSize], const char *text)
{
    // At most 127 characters are taken, which leaves the last place for the terminator.
    const std::size_t length = strnlen(text, FileVersion::TextSize - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// Takes the key/value pairs of a note's desc; a string without its
// terminator ends the list. The first of a repeated key counts.
void readPairs(const char *desc, std::size_t size, FileVersion &version)
{
    std::size_t at = 0;
    // Steps `at` over one string and points `text` into desc itself, so key and value are valid
    // only while desc is.
    auto next = [&](const char *&text) {
        if (at >= size)
            return false;
        const std::size_t length = strnlen(desc + at, size - at);
        // No terminator was found in the rest. With the 6 bytes "ab\0cde", the first call gives
        // "ab" and moves to 3; the second measures 3, reaches 6 and ends the list.
        if (at + length == size)
            return false;
        text = desc + at;
        at += length + 1;
        return true;
    };
    const char *key = nullptr;
    const char *value = nullptr;
    // The key is taken before its value; a last key without a value is dropped.
    while (next(key) && next(value)) {
        if (!version.hasFileVersion && std::strcmp(key, versionnote::FileVersionKey) == 0) {
            copyText(version.fileVersion, value);
            version.hasFileVersion = true;
            const versionnote::VersionParts parsed = versionnote::parseVersion(value);
            // A text that does not parse is still kept in fileVersion; only the parts stay 0.
            if (parsed.valid)
                version.parts = parsed.parts;
        } else if (!version.hasInternalName
                   && std::strcmp(key, versionnote::InternalNameKey) == 0) {
            copyText(version.internalName, value);
            version.hasInternalName = true;
        }
    }
}

// Walks the notes of one PT_NOTE segment; true when the version note was
// found there and read.
template <typename Nhdr>
bool readNotes(const ElfFile &file, uint64_t offset, uint64_t size, uint64_t alignment,
               FileVersion &version)
{
    const uint64_t end = offset + size;
    // Both numbers come from the file, and their sum may wrap around.
    if (end < offset)
        return false;
    while (offset + sizeof(Nhdr) <= end) {
        Nhdr header;
        if (!file.read(offset, &header, sizeof header))
            return false;
        const uint64_t nameAt = offset + sizeof header;
        const uint64_t descAt = nameAt + alignUp(header.n_namesz, alignment);
        const uint64_t nextAt = descAt + alignUp(header.n_descsz, alignment);
        // A note that claims to reach past its segment ends the walk. Otherwise nextAt lies at
        // least one header further on, so the loop cannot stand still.
        if (nextAt > end)
            return false;
        char name[sizeof(versionnote::NoteName)];
        // Type and name length are already in memory, so the name is read from disk only when both
        // fit.
        if (header.n_type == versionnote::VersionNoteType && header.n_namesz == sizeof name
            && file.read(nameAt, name, sizeof name)
            && std::memcmp(name, versionnote::NoteName, sizeof name) == 0) {
            char desc[MaxDescSize];
            // A longer desc is cut to the buffer; readPairs then drops the string that the cut
            // left without its terminator.
            const std::size_t descSize = header.n_descsz < MaxDescSize ? header.n_descsz : MaxDescSize;
            if (!file.read(descAt, desc, descSize))
                return false;
            readPairs(desc, descSize, version);
            return true;
        }
        offset = nextAt;
    }
    return false;
}

// The 32-bit and 64-bit ELF structures differ in field widths and order but share field names, so
// one body serves both.
template <typename Ehdr, typename Phdr, typename Nhdr>
bool readVersionNote(const ElfFile &file, FileVersion &version)
{
    Ehdr header;
    // The table below is indexed by the size of Phdr, which is right only if the file's entries
    // have that size.
    if (!file.read(0, &header, sizeof header) || header.e_phentsize != sizeof(Phdr))
        return false;
    for (uint32_t i = 0; i < header.e_phnum; ++i) {
        Phdr segment;
        if (!file.read(header.e_phoff + uint64_t{i} * sizeof segment, &segment, sizeof segment))
            return false;
        if (segment.p_type != PT_NOTE)
            continue;
        // Notes in an 8-aligned segment (GNU properties) are padded to 8.
        const uint64_t alignment = segment.p_align == 8 ? 8 : 4;
        // A file may have several PT_NOTE segments; one without the version note just leads to the
        // next.
        if (readNotes<Nhdr>(file, segment.p_offset, segment.p_filesz, alignment, version))
            return true;
    }
    return false;
}
}

bool readFileVersion(const char *path, FileVersion &version) noexcept
{
    version = FileVersion{};
    const ElfFile file(path);
    unsigned char ident[EI_NIDENT];
    if (!file.isOpen() || !file.read(0, ident, sizeof ident)
        || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return false;
    // Headers are read straight into structs without swapping bytes, so only the machine's own
    // order gives right numbers.
    constexpr unsigned char nativeData =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != nativeData)
        return false;
    bool found = false;
    if (ident[EI_CLASS] == ELFCLASS64)
        found = readVersionNote<Elf64_Ehdr, Elf64_Phdr, Elf64_Nhdr>(file, version);
    else if (ident[EI_CLASS] == ELFCLASS32)
        found = readVersionNote<Elf32_Ehdr, Elf32_Phdr, Elf32_Nhdr>(file, version);
    if (!found)
        version = FileVersion{};
    return found;
}
