// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include "DurableFile.h"
#include "ResultFiles.h"
#include "StopSignals.h"
#include "UniqueFile.h"

#include "kits/files/Utf8Path.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace check {

namespace {

// The C library's errno values: on Windows the system category would read
// them as Windows error numbers (EACCES as "The data is invalid").
std::string systemReason(int error)
{
    return std::generic_category().message(error);
}

}  // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string &path, bool keepOnAbort, std::string &error)
{
    // An object can be opened again; a file not yet committed is dropped first.
    discard();
    const std::filesystem::path target = utf8Path(resolvedResultPath(path));
    if (path.empty() || !target.has_filename()) {
        error = "\"" + path + "\" names no file";
        return false;
    }
    std::filesystem::path temporary = target;
    // The temporary file lies in the target's own directory, so the final rename stays within one
    // file system. For "out/run.csv" the pattern is "out/.run.csv.XXXXXX".
    temporary.replace_filename(utf8Path("." + utf8Text(target.filename()) + ".XXXXXX"));
    const std::string name = utf8Text(temporary);
    // The call needs a writable, terminated buffer, because it puts the name it chose in place of
    // the pattern; that name is read back below.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int descriptor = createUniqueFile(pattern.data());
    if (descriptor < 0) {
        error = "cannot write \"" + path + "\": " + systemReason(errno);
        return false;
    }
    descriptor_ = descriptor;
    path_ = path;
    target_ = utf8Text(target);
    temporaryPath_ = pattern.data();
    writeError_.clear();
    // The paths and the descriptor are set before this, so that discard() can remove the new file
    // when registering fails. An empty second argument means that no name is to be given on an
    // abort.
    if (!StopSignals::addAbortFile(temporaryPath_, keepOnAbort ? target_ : std::string())) {
        error = "cannot write \"" + path + "\": the path is too long";
        discard();
        return false;
    }
    return true;
}

bool OutputFile::write(std::string_view text)
{
    // The first error sticks, so nothing is appended after a gap.
    if (descriptor_ < 0 || !writeError_.empty())
        return false;
    // A write may take only part of the text, so the rest is offered again. An interrupted call
    // wrote nothing and is repeated.
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            writeError_ = systemReason(errno);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool OutputFile::rewrite(std::string_view text)
{
    if (temporaryPath_.empty() || !writeError_.empty())
        return false;
    // A sealed file has a temporary path but no descriptor. One still open is emptied and also
    // rewound, since ftruncate leaves the offset where it was and the new text would follow a run
    // of zero bytes.
    if (descriptor_ < 0) {
        descriptor_ = reopenUniqueFile(temporaryPath_.c_str());
        if (descriptor_ < 0) {
            writeError_ = systemReason(errno);
            return false;
        }
    } else if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0) {
        writeError_ = systemReason(errno);
        return false;
    }
    return write(text);
}

bool OutputFile::seal(std::string &error)
{
    if (temporaryPath_.empty()) {
        error = "\"" + path_ + "\" was not opened";
        return false;
    }
    if (descriptor_ >= 0) {
        // A full disk may show only at the sync or the close.
        if (writeError_.empty())
            writeError_ = syncFile(descriptor_);
        // The descriptor is closed even after an earlier error, which is then the one reported. It
        // is cleared whatever close returned, so it is never closed twice.
        const bool closed = ::close(descriptor_) == 0;
        if (!closed && writeError_.empty())
            writeError_ = systemReason(errno);
        descriptor_ = -1;
    }
    // What was a regular file at the start may have been replaced since.
    if (writeError_.empty())
        if (const auto why = unsuitableResultPath(target_))
            writeError_ = "it " + *why;
    // target_ was resolved through its links when the file was opened, so a link found here has
    // appeared since, and the rename would replace it.
    if (writeError_.empty() && std::filesystem::is_symlink(utf8Path(target_)))
        writeError_ = "it is a link now";
    return writeError_.empty() || fail(error);
}

bool OutputFile::commit(std::string &error)
{
    // A file sealed earlier goes straight to the rename. After a failed seal the temporary path is
    // empty, so a later commit stops at the next check.
    if (descriptor_ >= 0 && !seal(error))
        return false;
    if (temporaryPath_.empty()) {
        error = "\"" + path_ + "\" was not opened";
        return false;
    }
    // An empty string means success.
    writeError_ = replaceFile(temporaryPath_, target_);
    if (!writeError_.empty())
        return fail(error);
    // The file is forgotten only once it has its final name, so until then an abort still deals
    // with it. The cleared path leaves the destructor nothing to remove.
    StopSignals::forgetAbortFile(temporaryPath_);
    temporaryPath_.clear();
    return true;
}

bool OutputFile::fail(std::string &error)
{
    // The message is built from writeError_ first; discard() then removes the temporary file, so a
    // failure leaves nothing pending.
    error = "cannot write \"" + path_ + "\": " + writeError_;
    discard();
    return false;
}

void OutputFile::discard() noexcept
{
    // Each part is cleared once it is dealt with, so repeated calls do nothing. writeError_ is
    // kept until the next open().
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryPath_.empty()) {
        StopSignals::forgetAbortFile(temporaryPath_);
        removeUniqueFile(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

}  // namespace check
