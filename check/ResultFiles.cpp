// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultFiles.h"

#include "kits/files/Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace check {

namespace {

namespace fs = std::filesystem;

// Finds out whether the paths of result files can be written to, and where a linked path ends.
// checkResultFiles goes through the files in order, asks unsuitableResultPath about the kind of
// each and sameFile about each earlier one, and stops at the first problem. Paths come in as text
// and become file system paths through utf8Path. Nothing is kept between calls, so each answer
// holds only for the moment it was asked.
const char *kindName(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    default:
        break;
    }
    return "not a regular file";
}

bool sameFile(const std::string &a, const std::string &b)
{
    std::error_code error;
    // Answers for files that exist, hard and symbolic links included.
    if (fs::equivalent(utf8Path(a), utf8Path(b), error))
        return true;
    // A file not yet there has no identity to compare, so the names are compared: the existing
    // part of each path is resolved and the rest normalised, which makes "out.json" and
    // "./out.json" equal.
    const fs::path first = fs::weakly_canonical(fs::absolute(utf8Path(a), error), error);
    const fs::path second = fs::weakly_canonical(fs::absolute(utf8Path(b), error), error);
    return !first.empty() && first == second;
}

// More links than this in a chain is a loop.
constexpr int MaxLinksFollowed = 40;

}  // namespace

std::string resolvedResultPath(const std::string &path)
{
    fs::path current = utf8Path(path);
    std::error_code error;
    for (int i = 0; i < MaxLinksFollowed && fs::is_symlink(current, error); ++i) {
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            break;
        // A relative link counts from the folder of the link: "a/last" pointing to "../b.json"
        // gives "b.json".
        current = next.is_absolute() ? next : (current.parent_path() / next).lexically_normal();
    }
    return utf8Text(current);
}

std::optional<std::string> unsuitableResultPath(const std::string &path)
{
    std::error_code error;
    const fs::path name = utf8Path(path);
    // Does not follow links, so a link is told from its target; status() below follows the chain.
    const fs::file_status own = fs::symlink_status(name, error);
    if (own.type() == fs::file_type::not_found || own.type() == fs::file_type::regular)
        return std::nullopt;
    if (own.type() != fs::file_type::symlink)
        return std::string("is ") + kindName(own.type());
    const fs::file_status target = fs::status(name, error);
    if (target.type() == fs::file_type::not_found || target.type() == fs::file_type::regular)
        return std::nullopt;
    return std::string("is a link to ") + kindName(target.type());
}

std::optional<std::string> checkResultFiles(const std::vector<ResultFile> &files)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path.empty())
            continue;
        if (const auto why = unsuitableResultPath(files[i].path))
            return files[i].option + ": \"" + files[i].path + "\" " + *why + ", not a regular file";
        // Compares each pair once, and the message names the earlier option first.
        for (std::size_t j = 0; j < i; ++j)
            if (!files[j].path.empty() && sameFile(files[i].path, files[j].path))
                return files[j].option + " and " + files[i].option + " name the same file \"" + files[i].path + "\"";
    }
    return std::nullopt;
}

}  // namespace check
