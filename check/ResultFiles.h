// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules every result file of the check follows, in one place for all of
// them (CSV, JSON, the per-frame record, and any later output): each names
// a regular file or a new name, never a device, FIFO, socket, directory or
// a link to one, and no two name the same file. Checked before the card is
// opened, and again for each file just before it takes its name.

#include <optional>
#include <string>
#include <vector>

namespace check {

struct ResultFile {
    std::string option;  // "--json"
    std::string path;
};

// The file path names: path itself, or the end of its chain of links. A
// result goes there, so that a link is never replaced by a file.
std::string resolvedResultPath(const std::string &path);

// Why path may not be written as a result ("is a character device", "is a
// link to a FIFO", ...); nothing when it is a regular file or a new name.
std::optional<std::string> unsuitableResultPath(const std::string &path);

// The first problem among the files, as "--json: \"x\" is a directory" or
// "--csv and --json name the same file \"x\""; files with empty paths are
// not asked for and skipped.
std::optional<std::string> checkResultFiles(const std::vector<ResultFile> &files);

}  // namespace check
