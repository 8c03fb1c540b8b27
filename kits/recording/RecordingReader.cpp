// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingReader.h"

#include <charconv>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace recording {

namespace {

// The whole lines of a file, without their line ends; nothing when it
// cannot be read.
std::optional<std::vector<std::string>> wholeLines(const std::filesystem::path &path)
{
    // Binary mode hands over the bytes unchanged, so line ends are handled in the loop below
    // alone.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::vector<std::string> lines;
    // Each line is cut at its line feed, so text after the last one is dropped. A readable empty
    // file gives an empty list, not nothing.
    for (std::size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
        // A file that went through a Windows editor ends its lines in CR LF.
        const std::size_t length = end > start && all[end - 1] == '\r' ? end - 1 - start : end - start;
        // For "ab\r\n" the line feed is at 3 and the length is 2. On an empty line, end > start
        // fails first, so the byte before the line is not looked at.
        lines.push_back(all.substr(start, length));
    }
    return lines;
}

}  // namespace

// Returns false so that a check can report and leave in one statement. Each refusal replaces the
// one before it.
bool RecordingReader::refuse(const std::string &why)
{
    problem_ = "\"" + folder_ + "\" " + why;
    return false;
}

// Clears the previous recording first, so one reader can open several in turn. The manifest comes
// before the data files because its version decides whether they can be understood. After a false
// result, rows() may still hold the rows before the damaged one.
bool RecordingReader::open(const std::string &folder)
{
    folder_ = folder;
    manifest_.clear();
    rows_.clear();
    frames_ = 0;
    problem_.clear();
    framesFile_.close();
    if (!readManifest())
        return false;
    const std::filesystem::path frames = std::filesystem::path(folder) / FramesFile;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(frames, error);
    if (error)
        return refuse("is not a whole recording: " + std::string(FramesFile) + ": " + error.message());
    framesFile_.open(frames, std::ios::binary);
    if (!framesFile_)
        return refuse("is not a whole recording: " + std::string(FramesFile) + " cannot be read");
    // The division drops a partial word at the file's end: 10 bytes count as 2 words.
    return readRows(bytes / BytesPerWord);
}

bool RecordingReader::readManifest()
{
    const auto lines = wholeLines(std::filesystem::path(folder_) / ManifestFile);
    if (!lines || lines->empty())
        return refuse("holds no recording (no " + std::string(ManifestFile) + ")");
    const std::string_view first = lines->front();
    const std::string_view name(LayoutName);
    int version = 0;
    const char *digits = first.data() + name.size() + 1;
    const char *end = first.data() + first.size();
    // The digits must reach the end of the line: "quorvel-recording 1" passes, "quorvel-recording
    // 1x" stops at the x and is refused.
    if (first.size() <= name.size() + 1 || first.substr(0, name.size()) != name || first[name.size()] != ' ' ||
        std::from_chars(digits, end, version).ptr != end)
        return refuse("holds no recording: " + std::string(ManifestFile) + " does not begin with \"" + LayoutName +
                      " <version>\"");
    if (version != LayoutVersion)
        return refuse("is a recording of layout version " + std::to_string(version) +
                      "; this program reads version " + std::to_string(LayoutVersion) + " only");
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::string &line = (*lines)[i];
        // Only the first blank divides, so a value may hold blanks itself. A line without one
        // becomes a key with an empty value.
        const std::size_t blank = line.find(' ');
        manifest_.emplace_back(line.substr(0, blank),
                               blank == std::string::npos ? std::string() : unescapeValue(line.substr(blank + 1)));
    }
    return true;
}

bool RecordingReader::readRows(uint64_t frameWords)
{
    const auto lines = wholeLines(std::filesystem::path(folder_) / RowsFile);
    // The 2 are the line feed and the literal's terminating zero.
    const std::string header(RowsHeader, sizeof RowsHeader - 2);  // without its line feed
    if (!lines || lines->empty() || lines->front() != header)
        return refuse("is not a whole recording: " + std::string(RowsFile) + " does not begin with its header");
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const auto row = parseRow((*lines)[i]);
        if (!row)
            return refuse("is damaged: line " + std::to_string(i + 1) + " of " + RowsFile + " is not a row");
        // Subtracting instead of adding avoids overflow, and the first test keeps the subtraction
        // from wrapping. With 100 words in the file, a 4 x 3 frame at offset 90 needs 12 where 10
        // are left, and is refused.
        if (row->pixelsOffset >= 0 && (uint64_t(row->pixelsOffset) > frameWords ||
                                       row->words() > frameWords - uint64_t(row->pixelsOffset)))
            return refuse("is damaged: line " + std::to_string(i + 1) + " of " + RowsFile + " names pixels beyond " +
                          FramesFile);
        if (row->pixelsOffset >= 0)
            ++frames_;
        rows_.push_back(*row);
    }
    return true;
}

bool RecordingReader::pixels(const RecordedRow &row, uint32_t *out)
{
    if (row.pixelsOffset < 0)
        return refuse("has no pixels for row " + std::to_string(row.index));
    // A read that ran short leaves its error bits set, and seekg would then fail.
    framesFile_.clear();
    // Offsets count words, the stream counts bytes: offset 300 is byte 1200.
    framesFile_.seekg(std::streamoff(row.pixelsOffset) * std::streamoff(BytesPerWord));
    framesFile_.read(reinterpret_cast<char *>(out), std::streamsize(row.words() * BytesPerWord));
    if (!framesFile_)
        return refuse("cannot be read: the pixels of row " + std::to_string(row.index));
    return true;
}

}  // namespace recording
