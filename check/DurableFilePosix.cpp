// SPDX-License-Identifier: GPL-3.0-or-later
#include "DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace check {

namespace {

std::string reason(int error)
{
    return std::generic_category().message(error);
}

// The folder's entry for a new name is written by syncing the folder.
// Some file systems cannot sync a folder (EINVAL): their names are as
// durable as they can be made.
std::string syncFolderOf(const std::string &path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return reason(errno);
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(descriptor);
    return synced ? std::string() : reason(error);
}

}  // namespace

std::string syncFile(int descriptor)
{
    return ::fsync(descriptor) == 0 || errno == EINVAL ? std::string() : reason(errno);
}

std::string replaceFile(const std::string &temporary, const std::string &path)
{
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return reason(errno);
    return syncFolderOf(path);
}

// Signal context: rename is async-signal-safe.
bool replaceFileAtOnce(const char *temporary, const char *path) noexcept
{
    return std::rename(temporary, path) == 0;
}

}  // namespace check
