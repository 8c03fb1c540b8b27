// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include "ResultFiles.h"
#include "StopSignals.h"
#include "UniqueFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace check {

namespace {

// Writes a file under a temporary name and renames it into place once it is complete. open()
// creates the temporary file and registers it with StopSignals, write() appends, and commit()
// closes and renames, while discard() removes what was not committed. An open descriptor_ and a
// non-empty temporaryPath_ mark what is still to be cleaned up. The first error stays in
// writeError_, which stops later writes and the rename.
std::string systemReason(int error)
{
    return std::system_category().message(error);
}

}  // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string &path, bool keepOnAbort, std::string &error)
{
    discard();
    const std::filesystem::path target(path);
    if (path.empty() || !target.has_filename()) {
        error = "\"" + path + "\" names no file";
        return false;
    }
    std::filesystem::path temporary = target;
    // For out/a.csv the pattern is out/.a.csv.XXXXXX. The same directory means the same file
    // system, which rename needs to replace the target in one step.
    temporary.replace_filename("." + target.filename().string() + ".XXXXXX");
    std::string name = temporary.string();
    // A writable, terminated copy, since the unique name is filled in place and read back below.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int descriptor = createUniqueFile(pattern.data());
    if (descriptor < 0) {
        error = "cannot write \"" + path + "\": " + systemReason(errno);
        return false;
    }
    descriptor_ = descriptor;
    path_ = path;
    temporaryPath_ = pattern.data();
    writeError_.clear();
    if (!StopSignals::addAbortFile(temporaryPath_, keepOnAbort ? path_ : std::string())) {
        error = "cannot write \"" + path + "\": the path is too long";
        // The members are already set at this point, so discard() can close and remove the new
        // file.
        discard();
        return false;
    }
    return true;
}

bool OutputFile::write(std::string_view text)
{
    if (descriptor_ < 0 || !writeError_.empty())
        return false;
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            writeError_ = systemReason(errno);
            return false;
        }
        // The system may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool OutputFile::commit(std::string &error)
{
    if (descriptor_ < 0) {
        error = "\"" + path_ + "\" was not opened";
        return false;
    }
    // A full disk may show only at close.
    const bool closed = ::close(descriptor_) == 0;
    if (!closed && writeError_.empty())
        writeError_ = systemReason(errno);
    // Cleared even when close failed: the number may soon belong to another file, which a second
    // close would hit.
    descriptor_ = -1;
    // What was a regular file at the start may have been replaced since.
    if (writeError_.empty())
        if (const auto why = unsuitableResultPath(path_))
            writeError_ = "it " + *why;
    if (writeError_.empty() && std::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
        writeError_ = systemReason(errno);
    // Stays registered until the rename has been tried, so that a stop before then still finds the
    // file.
    StopSignals::forgetAbortFile(temporaryPath_);
    if (!writeError_.empty()) {
        error = "cannot write \"" + path_ + "\": " + writeError_;
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return false;
    }
    // Leaves the destructor nothing to remove.
    temporaryPath_.clear();
    return true;
}

void OutputFile::discard() noexcept
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryPath_.empty()) {
        StopSignals::forgetAbortFile(temporaryPath_);
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace check
