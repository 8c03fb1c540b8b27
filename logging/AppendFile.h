// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file that is only ever appended to, written in gathered pieces.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kits/files/RegularFile.h"

struct OutputPiece {
    const char *data;
    std::size_t size;
};

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile() { close(); }
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    // Opens the file for writing at its end, creating it when it does not
    // exist and keeping its content when it does; others may read it
    // meanwhile. A name held by a link or by anything but a regular file is
    // refused, with `taken` saying by what. False on failure, with
    // lastSystemError() telling why when `taken` is Nothing. With
    // Owner::Self, a file of another user is refused too (taken OtherUser).
    enum class Owner { Anyone, Self };
    bool open(const char *path, NameTakenBy &taken, Owner owner = Owner::Anyone) noexcept;
    bool isOpen() const noexcept { return fd_ >= 0; }
    void close() noexcept;

    // The file's size, that is the position at its end; false on failure.
    bool size(uint64_t &bytes) noexcept;
    // Cuts the file back to `bytes`; false on failure.
    bool truncate(uint64_t bytes) noexcept;

    // Writes the pieces one after the other at the end of the file, in as
    // few system calls as it can. Returns the number of bytes written: the
    // sum of the sizes, or fewer when writing failed.
    std::size_t write(const OutputPiece *pieces, std::size_t count) noexcept;

private:
    // Small pieces are copied together here and written with one call: that
    // costs far less than a gathered write of as many small pieces.
    static constexpr std::size_t StagingSize = 64 * 1024;

    // Writes all of it unless the system fails; adds what it wrote to
    // `written`.
    bool writeAll(const char *data, std::size_t size, std::size_t &written) noexcept;

    int fd_ = -1;
    std::unique_ptr<char[]> staging_;  // allocated at the first write
};
