#include "LogDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char FallbackTemporaryDirectory[] = "/tmp";

// The characters of `text` taken literally in an fnmatch pattern.
void appendEscaped(std::string &pattern, const std::string &text)
{
    for (const char c : text) {
        if (std::strchr("*?[]\\", c) != nullptr)
            pattern += '\\';
        pattern += c;
    }
}

bool laterThan(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}
}

bool isDirectory(const std::string &path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string temporaryDirectory()
{
    std::string directory = withoutTrailingJunk(std::getenv("TMPDIR"));
    if (!isDirectory(directory))
        directory = FallbackTemporaryDirectory;
    return directory + DirectorySeparator;
}

bool findLatestFile(const std::string &directory, const std::string &prefix,
                    const std::string &extension, std::string &name)
{
    DIR *listing = ::opendir(directory.c_str());
    if (listing == nullptr)
        return false;
    std::string pattern;
    appendEscaped(pattern, prefix);
    pattern += "*.";
    appendEscaped(pattern, extension);
    bool found = false;
    struct timespec latest {};
    while (const struct dirent *entry = ::readdir(listing)) {
        if (::fnmatch(pattern.c_str(), entry->d_name, 0) != 0)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(listing), entry->d_name, &info, 0) != 0 || S_ISDIR(info.st_mode))
            continue;
        if (!found || !laterThan(latest, info.st_mtim)) {
            latest = info.st_mtim;
            name = entry->d_name;
            found = true;
        }
    }
    ::closedir(listing);
    return found;
}

uint32_t deleteFile(const char *path) noexcept
{
    if (::unlink(path) == 0)
        return 0;
    const int error = errno;
    struct stat info;
    if (::lstat(path, &info) != 0)
        return 0;
    return static_cast<uint32_t>(error);
}

void createEmptyFile(const char *path) noexcept
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}
