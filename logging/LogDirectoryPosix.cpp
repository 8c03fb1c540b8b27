// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDirectory.h"
#include "LogFileChoice.h"

#include "kits/files/RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char FallbackTemporaryDirectory[] = "/tmp";
// The folder of this user below the shared temporary directory: quorvel-<uid>.
constexpr char UserFolderPrefix[] = "quorvel-";
constexpr mode_t PrivateMode = 0700;

// Ours, no link, and nobody else may enter: another user cannot plant or
// read files in it.
bool isPrivateFolder(const std::string &path)
{
    struct stat info;
    // lstat looks at a link itself, not its target, so a link fails S_ISDIR. The mask 07777 covers
    // the set-id and sticky bits too: 02700 is refused just as 0755 is.
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 07777) == PrivateMode
           && mayCreateFilesIn(path);
}
}

bool isDirectory(const std::string &path)
{
    struct stat info;
    // stat follows links, so a link to a directory counts here, unlike in isPrivateFolder.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool mayCreateFilesIn(const std::string &directory)
{
    // Making an entry in a directory takes the right to search it as well as to write it.
    return ::access(directory.c_str(), W_OK | X_OK) == 0;
}

std::string temporaryDirectory()
{
    std::string shared = withoutTrailingJunk(std::getenv("TMPDIR"));
    // An unset TMPDIR arrives as null, is read as empty and so ends here too.
    if (!isDirectory(shared))
        shared = FallbackTemporaryDirectory;
    // For user 1000 without TMPDIR this is /tmp/quorvel-1000.
    const std::string own = shared + DirectorySeparator + UserFolderPrefix + std::to_string(::geteuid());
    // An existing name is examined, never taken over.
    if ((::mkdir(own.c_str(), PrivateMode) == 0 || errno == EEXIST) && isPrivateFolder(own))
        return own + DirectorySeparator;
    const std::string runtime = withoutTrailingJunk(std::getenv("XDG_RUNTIME_DIR"));
    return isPrivateFolder(runtime) ? runtime + DirectorySeparator : std::string();
}

bool findLatestFile(const std::string &directory, const std::string &prefix,
                    const std::string &extension, std::string &name)
{
    DIR *listing = ::opendir(directory.c_str());
    if (listing == nullptr)
        return false;
    LatestSeriesFile latest(prefix, extension);
    while (const struct dirent *entry = ::readdir(listing)) {
        // Names are compared first, which spares a system call for each unrelated file.
        if (!latest.matches(entry->d_name))
            continue;
        struct stat info;
        // Looked up relative to the open directory. The flag 0 follows links: the time is the
        // target's, and a dangling link is skipped.
        if (::fstatat(::dirfd(listing), entry->d_name, &info, 0) != 0 || S_ISDIR(info.st_mode))
            continue;
        latest.consider(entry->d_name, info.st_mtim);
    }
    ::closedir(listing);
    // `name` keeps its old value when nothing matched.
    if (latest.found())
        name = latest.name();
    return latest.found();
}

uint32_t deleteFile(const char *path) noexcept
{
    if (::unlink(path) == 0)
        return 0;
    // Saved at once, because the lstat below may overwrite errno.
    const int error = errno;
    struct stat info;
    if (::lstat(path, &info) != 0)
        return 0;
    return static_cast<uint32_t>(error);
}

void createEmptyFile(const char *path) noexcept
{
    NameTakenBy taken;
    const int fd = openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, taken);
    // A failed open is passed over in silence, since the function returns nothing.
    if (fd >= 0)
        ::close(fd);
}
