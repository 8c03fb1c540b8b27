// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileOutput.h"
#include "FileReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "kits/files/RegularFile.h"

namespace {

// Attempts at a free name for the new file before giving up.
constexpr int TemporaryNameAttempts = 100;

// errno is the C library's number: on Windows the system's category would
// read it as a Windows error number ("File not found" for ENOENT).
std::error_code lastSystemError()
{
    return {errno, std::generic_category()};
}

// Beside the target, so that renaming it into place never crosses file
// systems; hidden, and unique to this process and call.
std::string temporaryName(const std::string &fileName)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t nameStart = fileNameStart(fileName);
    return fileName.substr(0, nameStart) + '.' + fileName.substr(nameStart) + '.' +
           std::to_string(::getpid()) + '-' + std::to_string(counter.fetch_add(1)) + ".tmp";
}

int createTemporary(const std::string &fileName, std::string &name, std::error_code &error)
{
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        name = temporaryName(fileName);
        NameTakenBy taken;
        const int fd = openRegularFile(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666, taken);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = lastSystemError();
            return -1;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return -1;
}

bool writeAll(int fd, const void *data, std::size_t size, std::error_code &error)
{
    // A short write happens only on a full device or a signal; go on from where it stopped.
    const char *next = static_cast<const char *>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = lastSystemError();
            return false;
        }
        next += written;
        left -= std::size_t(written);
    }
    return true;
}

} // namespace

bool writeWholeFile(const char *fileName, const void *data, std::size_t size,
                    std::error_code &error)
{
    const std::string target = fileName;
    if (const NameTakenBy taken = nameTakenBy(fileName); taken != NameTakenBy::Nothing) {
        error = nameTakenError(taken);
        return false;
    }
    std::string temporary;
    const int fd = createTemporary(target, temporary, error);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, data, size, error);
    // The descriptor is released even when close reports EINTR; any other
    // error there means data may not have reached the file.
    if (::close(fd) != 0 && errno != EINTR && written) {
        error = lastSystemError();
        written = false;
    }
    // A link or special file planted since the first look is replaced, never
    // followed: rename works on names.
    if (written && (error = replaceFile(temporary.c_str(), fileName)))
        written = false;
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    error.clear();
    return true;
}
