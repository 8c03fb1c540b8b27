// SPDX-License-Identifier: GPL-3.0-or-later
// The version note read back from files on disk, and the header lines that
// show it.

#include "FileVersion.h"
#include "LogFileHeader.h"
#include "LogFileTestSupport.h"
#include "VersionNote.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

namespace {
using Parts = std::array<uint16_t, 4>;

// What readFileVersion should give for one program file. The two flags tell an entry that is
// absent from one that is there, and parts holds the numbers parsed from the version text.
struct NoteCase {
    const char *label;
    const char *path;
    bool hasFileVersion;
    const char *fileVersion;
    bool hasInternalName;
    const char *internalName;
    Parts parts;
};

TEST(FileVersionReader, ReadsWhatEachNoteHoldsAndTellsMissingValuesApart)
{
    // In the last case the version entry exists but does not parse: its flag and text stay while
    // the parts are all zero. So hasFileVersion alone does not promise usable numbers; a missing
    // entry gives zero parts too, but an empty text and a false flag.
    const NoteCase cases[] = {
        {"full", PROGRAM_FULL, true, "1.2.3.4", true, "full_program", {1, 2, 3, 4}},
        {"name only", PROGRAM_NAME_ONLY, false, "", true, "name_only_program", {}},
        {"not a version", PROGRAM_BAD_VERSION, true, "1.x.3", true, "bad_version_program", {}},
    };
    for (const NoteCase &c : cases) {
        SCOPED_TRACE(c.label);
        FileVersion version;
        // ASSERT ends the test here, as the comparisons below mean nothing without a note that was
        // read.
        ASSERT_TRUE(readFileVersion(c.path, version));
        EXPECT_EQ(version.hasFileVersion, c.hasFileVersion);
        EXPECT_STREQ(version.fileVersion, c.fileVersion);
        EXPECT_EQ(version.hasInternalName, c.hasInternalName);
        EXPECT_STREQ(version.internalName, c.internalName);
        EXPECT_EQ(version.parts, c.parts);
    }
}

using FileVersionFiles = LogFileTest;

TEST_F(FileVersionFiles, FindsNoNoteWhereThereIsNone)
{
    const fs::path text = directory / "text.txt";
    std::ofstream(text) << "not a program file\n";
    // Still a complete program with its note inside, but its headers no longer fit the platform.
    const fs::path swapped = damagedCopy(PROGRAM_FULL, directory / "damaged");
    const fs::path empty = directory / "empty";
    // Braces are needed: with parentheses this would declare a new stream called empty instead of
    // creating the file.
    std::ofstream{empty};

    // Covers a program without a note, files that are no usable program, a path that does not
    // exist and a directory.
    const fs::path paths[] = {PROGRAM_NONE, text, swapped, empty, directory / "missing",
                              directory};
    for (const fs::path &path : paths) {
        SCOPED_TRACE(path.string());
        FileVersion version;
        // Set beforehand so the check below proves that a failed read clears the result and leaves
        // no stale flag behind.
        version.hasFileVersion = true;
        EXPECT_FALSE(readFileVersion(path.string().c_str(), version));
        EXPECT_FALSE(version.hasFileVersion);
        EXPECT_FALSE(version.hasInternalName);
    }
}

TEST(VersionText, ParsesUpToFourPartsOfSixteenBits)
{
    struct Case {
        const char *text;
        bool valid;
        Parts parts;
    };
    const Case cases[] = {
        {"0.13.0.0", true, {0, 13, 0, 0}},
        {"0.13", true, {0, 13, 0, 0}},
        {"7", true, {7, 0, 0, 0}},
        {"65535.65535.65535.65535", true, {65535, 65535, 65535, 65535}},
        {"65536", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1..2", false, {}},
        {"1.", false, {}},
        {".1", false, {}},
        {"", false, {}},
        {"1.2b", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const versionnote::VersionParts parsed = versionnote::parseVersion(c.text);
        EXPECT_EQ(parsed.valid, c.valid);
        EXPECT_EQ(parsed.parts, c.parts);
    }
}

TEST(HeaderLines, ModificationLineShowsTheVersionPartOnlyForAFileWithANote)
{
    struct Case {
        const char *path;
        std::string versionPart;
    };
    // A note without a version still shows its name, with "(unavailable)" for the version; without
    // a note the whole part is dropped, leaving the time alone.
    const Case cases[] = {
        {PROGRAM_FULL, " - IName: full_program - Version: 1.2.3.4"},
        {PROGRAM_NAME_ONLY, " - IName: name_only_program - Version: (unavailable)"},
        {PROGRAM_NONE, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ProgramFileData data;
        describeProgramFile(c.path, data);
        HeaderLine line;
        formatModificationLine(line, data);
        // The expected time is read from the same file by modificationText, so the test does not
        // depend on when the program was built.
        EXPECT_EQ(std::string(line), "--- *** Modification: " + modificationText(c.path)
                                         + c.versionPart + " *** ---\r\n");
        formatFileLine(line, data);
        EXPECT_EQ(std::string(line), std::string("--- *** File: ") + c.path + " *** ---\r\n");
    }
}

TEST(HeaderLines, AnUnknownProgramFileHasNoTimeAndNoVersion)
{
    ProgramFileData data;
    // A null path must be accepted: the file line then says "(unknown)" and the time shows as all
    // zeros, in the usual layout.
    describeProgramFile(nullptr, data);
    HeaderLine line;
    formatFileLine(line, data);
    EXPECT_STREQ(line, "--- *** File: (unknown) *** ---\r\n");
    formatModificationLine(line, data);
    EXPECT_STREQ(line, "--- *** Modification: 0000/00/00 00:00:00.000 *** ---\r\n");
}

TEST(HeaderLines, AnOverlongPathIsCutAndTheLineKeepsItsEnd)
{
    ProgramFileData data;
    describeProgramFile(("/" + std::string(3000, 'p')).c_str(), data);
    HeaderLine line;
    formatFileLine(line, data);
    const std::string text(line);
    // The line fills its buffer up to the terminator, so the path was cut. The two checks below
    // show that the cut took only the end of the path: its first '/' and the closing " ***
    // ---\r\n" are both still there.
    EXPECT_EQ(text.size(), sizeof(HeaderLine) - 1);
    EXPECT_EQ(text.substr(0, 15), "--- *** File: /");
    EXPECT_EQ(text.substr(text.size() - 10), " *** ---\r\n");
}

TEST(HeaderLines, StartLineBeginsWithALineFeedAndCarriesTheTime)
{
    HeaderLine line;
    formatStartLine(line);
    const std::string text(line);
    // "\n--- *** Start logging. - Time:" + "  yyyy/mm/dd hh:mm:ss.mmm  " + "*** ---\n"
    ASSERT_EQ(text.size(), 31 + 27 + 8);
    // The 31 characters of fixed text and the first two of the four blanks around the time.
    EXPECT_EQ(text.substr(0, 33), "\n--- *** Start logging. - Time:  ");
    EXPECT_EQ(text.substr(text.size() - 10), "  *** ---\n");
    // The time starts at 31 + 2 = 33, so its first '/' is at 33 + 4 = 37, its first ':' at 33 + 13
    // = 46 and its '.' at 33 + 19 = 52.
    EXPECT_EQ(text[37], '/');
    EXPECT_EQ(text[46], ':');
    EXPECT_EQ(text[52], '.');
}
}
