// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamingCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void copyPastTheCache(void *to, const void *from, size_t bytes)
{
    auto *target = static_cast<unsigned char *>(to);
    const auto *source = static_cast<const unsigned char *>(from);
#if defined(__SSE2__)
    // Streaming stores need a 16-byte aligned target; the source may lie
    // anywhere.
    constexpr size_t Vector = sizeof(__m128i);
    constexpr size_t Block = 4 * Vector;
    const size_t head = std::min(bytes, (Vector - reinterpret_cast<uintptr_t>(target) % Vector) % Vector);
    std::memcpy(target, source, head);
    target += head;
    source += head;
    bytes -= head;
    const size_t blocks = bytes / Block;
    for (size_t i = 0; i < blocks; ++i, target += Block, source += Block) {
        const auto *in = reinterpret_cast<const __m128i *>(source);
        auto *out = reinterpret_cast<__m128i *>(target);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out, a);
        _mm_stream_si128(out + 1, b);
        _mm_stream_si128(out + 2, c);
        _mm_stream_si128(out + 3, d);
    }
    // Streamed stores are weakly ordered: all of them are seen before
    // anything the caller does next (telling the server to read).
    _mm_sfence();
    bytes -= blocks * Block;
#endif
    std::memcpy(target, source, bytes);
}
