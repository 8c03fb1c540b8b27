// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNameVersion.h"

#include <gtest/gtest.h>

namespace {

// Checks fileVersionFromName against a table of names: up to four decimal parts after ".so." fill
// 16-bit fields from the top down, so 6.4.2 gives 0x0006000400020000, and a name that does not fit
// gives 0.
struct NameCase {
    const char *path;
    uint64_t version;
};

TEST(FileNameVersion, ReadsTheVersionedSuffixOfASharedLibrary)
{
    const NameCase cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2", 0x0006000400020000},
        {"libc.so.6", 0x0006000000000000},
        {"/lib/libx.so.1.2.3.4", 0x0001000200030004},
        {"/lib/libx.so.65535.0", 0xFFFF000000000000},
        // No version: no suffix, too many or too large parts, other text.
        {"/lib/libhudaq_sim.so", 0},
        {"/usr/bin/quorvel", 0},
        {"/lib/libx.so.1.2.3.4.5", 0},
        {"/lib/libx.so.65536", 0},
        {"/lib/libx.so.1.", 0},
        {"/lib/libx.so.1a", 0},
        {"/lib/libx.so.", 0},
        {"/opt/my.so.1/libx.so", 0},
        {".so.1", 0},
        {"", 0},
        {nullptr, 0},
    };
    // The table holds a null path, which must not be streamed as text when an expectation fails.
    for (const NameCase &c : cases)
        EXPECT_EQ(fileVersionFromName(c.path), c.version) << (c.path ? c.path : "(null)");
}

}  // namespace
