// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppendFile.h"

#include <cstring>
#include <new>

// Gathers small pieces in a staging buffer and hands them to writeAll() when the next one does not
// fit, so the pieces reach the file in order. The first failure ends the call with the bytes
// written so far.
std::size_t AppendFile::write(const OutputPiece *pieces, std::size_t count) noexcept
{
    if (!staging_)
        staging_.reset(new (std::nothrow) char[StagingSize]);
    // Without the buffer every piece is written alone.
    const std::size_t capacity = staging_ ? StagingSize : 0;
    std::size_t staged = 0;
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const OutputPiece &piece = pieces[i];
        // With 65000 bytes staged, 536 are free: a 600-byte piece flushes them, then starts the
        // buffer afresh.
        if (piece.size > capacity - staged) {
            if (!writeAll(staging_.get(), staged, written))
                return written;
            staged = 0;
            if (piece.size > capacity) {
                if (!writeAll(piece.data, piece.size, written))
                    return written;
                continue;
            }
        }
        std::memcpy(staging_.get() + staged, piece.data, piece.size);
        staged += piece.size;
    }
    writeAll(staging_.get(), staged, written);
    return written;
}
