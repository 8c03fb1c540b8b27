// SPDX-License-Identifier: GPL-3.0-or-later
// A recording written and read back: rows, pixels and manifest as they went
// in; and what the reader refuses, each with a message that says why.

#include "RecordingCases.h"
#include "kits/recording/RecordingReader.h"
#include "kits/recording/RecordingWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace recording;

// Writes one small recording through the writer, then reads it back either untouched or after its
// text files have been edited on disk. The expected rows and pixels are computed again from the
// row number. The edits cover a cut last row, other line endings and damage that the reader must
// refuse with an exact message. Files are read and written here in binary, so line endings stay
// byte for byte as the test made them.
void writeFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Frames of two sizes, and polls that fetched nothing between them.
struct Case {
    uint32_t width, height;
    bool withPixels;
};
// The rows with pixels hold 120, 48 and 120 words, so their offsets in the frames file are 0, 120
// and 168, and the file ends at 288 words.
const Case Cases[] = {{24, 5, true}, {24, 5, false}, {16, 3, true}, {24, 5, true}, {40, 2, false}};

void writeCases(const std::filesystem::path &folder)
{
    RecordingWriter writer;
    // The value holds a real line feed and a backslash, which the manifest, a file of lines, must
    // bring back unchanged.
    ASSERT_TRUE(writer.create(folder.string(), {{"hudaq_sim", "rate1=60\nfault=torn\\x"}, {"seconds", "7"}}))
        << writer.problem();
    for (std::size_t n = 0; n < std::size(Cases); ++n) {
        const Case &c = Cases[n];
        const auto pixels = casePixels(n, c.width, c.height);
        // A null pointer marks a row without pixels: it counts in rows() but not in frames().
        ASSERT_TRUE(writer.add(caseRow(n, c.width, c.height, c.withPixels), c.withPixels ? pixels.data() : nullptr));
    }
    EXPECT_EQ(writer.rows(), 5u);
    EXPECT_EQ(writer.frames(), 3u);
    ASSERT_TRUE(writer.finish({{"rows", "5"}, {"complete", "yes"}})) << writer.problem();
}

TEST(Recording, WrittenRowsPixelsAndManifestReadBackAsTheyWentIn)
{
    RecordingFolder scratch;
    writeCases(scratch.recording());
    RecordingReader reader;
    ASSERT_TRUE(reader.open(scratch.recording().string())) << reader.problem();
    EXPECT_EQ(manifestValue(reader.manifest(), "hudaq_sim"), "rate1=60\nfault=torn\\x");
    EXPECT_EQ(manifestValue(reader.manifest(), "seconds"), "7");
    EXPECT_EQ(manifestValue(reader.manifest(), "complete"), "yes");
    // Nothing wrote this key, and a missing key gives no value rather than an empty one.
    EXPECT_EQ(manifestValue(reader.manifest(), "frames"), std::nullopt);
    ASSERT_EQ(reader.rows().size(), std::size(Cases));
    EXPECT_EQ(reader.frames(), 3u);
    uint64_t offset = 0;
    for (std::size_t n = 0; n < std::size(Cases); ++n) {
        const Case &c = Cases[n];
        RecordedRow expected = caseRow(n, c.width, c.height, c.withPixels);
        // caseRow leaves the offset out, so it is worked out here, in words and not bytes; a row
        // without pixels has -1.
        expected.pixelsOffset = c.withPixels ? int64_t(offset) : -1;
        const RecordedRow &row = reader.rows()[n];
        EXPECT_EQ(rowText(row), rowText(expected)) << "row " << n;
        if (!c.withPixels)
            continue;
        // Only rows with pixels move the offset on, so the polls between them leave no gap in the
        // frames file.
        offset += row.words();
        std::vector<uint32_t> pixels(row.words());
        ASSERT_TRUE(reader.pixels(row, pixels.data())) << reader.problem();
        EXPECT_EQ(pixels, casePixels(n, c.width, c.height)) << "row " << n;
    }
    EXPECT_EQ(std::filesystem::file_size(scratch.recording() / FramesFile), offset * BytesPerWord);
}

TEST(Recording, RowTextParsesBackForEveryOptionalFieldEmptyOrNot)
{
    RecordedRow full = caseRow(4, 640, 480, true);
    full.pixelsOffset = 1234567;
    RecordedRow empty = caseRow(0, 16, 1, false);
    // Row 0 already has -1 for both intervals and, being without pixels, for the transfer time;
    // but 0 % 3 is not 2, so it would count as stamped.
    empty.stamped = false;
    for (const RecordedRow &row : {full, empty}) {
        std::string text = rowText(row);
        ASSERT_EQ(text.back(), '\n');
        // parseRow takes the line without its line feed.
        text.pop_back();
        const auto parsed = parseRow(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(rowText(*parsed), rowText(row));
    }
    // In order: an empty line, too few fields, a twelfth field, an index that is no number, a
    // result in the wrong case, a negative fourth field, and no result.
    for (const char *bad : {"", "1,2,3", "1,2,3,,,,,verified,16,1,,9", "x,2,3,,,,,verified,16,1,",
                            "1,2,3,,,,,Verified,16,1,", "1,2,3,-5,,,,verified,16,1,", "1,2,3,,,,,,16,1,"})
        EXPECT_FALSE(parseRow(bad)) << bad;
}

TEST(Recording, ACutLastRowIsNotPartOfTheRecording)
{
    RecordingFolder scratch;
    writeCases(scratch.recording());
    const auto rows = scratch.recording() / RowsFile;
    std::string text = readFile(rows);
    // Only the line feed goes. The row's text is still complete, but without its ending the reader
    // takes it as cut and keeps the 4 rows before it.
    text.pop_back();
    writeFile(rows, text);
    RecordingReader reader;
    ASSERT_TRUE(reader.open(scratch.recording().string())) << reader.problem();
    EXPECT_EQ(reader.rows().size(), std::size(Cases) - 1);
}

TEST(Recording, LinesEndedInCarriageReturnAndLineFeedReadAsTheirs)
{
    RecordingFolder scratch;
    writeCases(scratch.recording());
    // The frames file is left out, since its bytes are pixels and not lines.
    for (const char *name : {ManifestFile, RowsFile}) {
        const auto file = scratch.recording() / name;
        std::string text;
        for (const char c : readFile(file))
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        writeFile(file, text);
    }
    RecordingReader reader;
    ASSERT_TRUE(reader.open(scratch.recording().string())) << reader.problem();
    EXPECT_EQ(reader.rows().size(), std::size(Cases));
    EXPECT_EQ(manifestValue(reader.manifest(), "seconds"), "7");
}

// What the reader refuses: the change made to a good recording, and the
// message's end.
struct Refusal {
    const char *name;
    const char *file;
    // Takes the file's whole text and returns the new one. As a plain function pointer it accepts
    // only lambdas that capture nothing.
    std::string (*change)(const std::string &);
    const char *says;
};

const Refusal Refusals[] = {
    {"a later version", ManifestFile,
     [](const std::string &t) { return "quorvel-recording 2" + t.substr(t.find('\n')); },
     "\" is a recording of layout version 2; this program reads version 1 only"},
    {"another layout", ManifestFile, [](const std::string &t) { return "other-recording 1" + t.substr(t.find('\n')); },
     "\" holds no recording: manifest.txt does not begin with \"quorvel-recording <version>\""},
    {"no version", ManifestFile, [](const std::string &t) { return "quorvel-recording" + t.substr(t.find('\n')); },
     "\" holds no recording: manifest.txt does not begin with \"quorvel-recording <version>\""},
    {"an empty manifest", ManifestFile, [](const std::string &) { return std::string(); },
     "\" holds no recording (no manifest.txt)"},
    {"a row that is none", RowsFile, [](const std::string &t) { return t + "1,2,3\n"; },
     "\" is damaged: line 7 of rows.csv is not a row"},
    {"pixels beyond the frames", RowsFile,
     [](const std::string &t) { return t + "9,2,3,,,,,verified,24,5,600\n"; },
     "\" is damaged: line 7 of rows.csv names pixels beyond frames.bin"},
    {"no header", RowsFile, [](const std::string &t) { return t.substr(t.find('\n') + 1); },
     "\" is not a whole recording: rows.csv does not begin with its header"},
};

TEST(Recording, ReaderRefusesWhatItCannotReadAndSaysWhy)
{
    for (const Refusal &r : Refusals) {
        // Each refusal starts from a freshly written recording, so no change carries over into the
        // next.
        RecordingFolder scratch;
        writeCases(scratch.recording());
        const auto file = scratch.recording() / r.file;
        writeFile(file, r.change(readFile(file)));
        RecordingReader reader;
        EXPECT_FALSE(reader.open(scratch.recording().string())) << r.name;
        // The folder's opening quote is added here; the closing one begins each says.
        const std::string expected = "\"" + scratch.recording().string() + r.says;
        EXPECT_EQ(reader.problem(), expected) << r.name;
    }
}

TEST(Recording, NoRecordingIsWrittenIntoAFolderThatHoldsFiles)
{
    RecordingFolder scratch;
    // RecordingFolder only names this folder, so the test has to make it before it can put a file
    // there.
    std::filesystem::create_directories(scratch.recording());
    writeFile(scratch.recording() / "notes.txt", "mine\n");
    RecordingWriter writer;
    EXPECT_FALSE(writer.create(scratch.recording().string(), {}));
    EXPECT_EQ(writer.problem(),
              "cannot write a recording into \"" + scratch.recording().string() + "\": the folder is not empty");
    // The refusal must also leave the file that was there as it was.
    EXPECT_EQ(readFile(scratch.recording() / "notes.txt"), "mine\n");
}

}  // namespace
