// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedMutex.h"

#include "kits/files/RegularFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Maps a mutex name to a lock file and holds a shared flock on it. createNamedMutex gets the path,
// opens and locks the file, and turns errno into the failure text, so openLockFile must leave
// errno meaningful whenever it returns -1.
constexpr char GlobalPrefix[] = "Global\\";
constexpr char GlobalDirectory[] = "/tmp";
constexpr char RuntimeDirectoryVariable[] = "XDG_RUNTIME_DIR";
constexpr mode_t LockFileMode = 0644;

}  // namespace

std::string namedMutexPath(const char *name)
{
    const std::size_t prefixLength = std::strlen(GlobalPrefix);
    std::string directory;
    if (std::strncmp(name, GlobalPrefix, prefixLength) == 0) {
        // "Global\Name" becomes "/tmp/Name"; the prefix itself never reaches the path.
        name += prefixLength;
        directory = GlobalDirectory;
    } else {
        const char *runtime = std::getenv(RuntimeDirectoryVariable);
        if (runtime == nullptr || runtime[0] == '\0')
            return {};
        directory = runtime;
    }
    if (name[0] == '\0' || std::strchr(name, '/') != nullptr)
        return {};
    return directory + '/' + name;
}

int openLockFile(const std::string &path)
{
    NameTakenBy taken;
    const int fd = openRegularFile(path.c_str(), O_RDONLY | O_CREAT, LockFileMode, taken);
    if (fd < 0) {
        // A name taken by something other than a regular file is reported through an errno value
        // that fits it; otherwise the errno of the open stands.
        if (taken != NameTakenBy::Nothing)
            errno = taken == NameTakenBy::SymbolicLink ? ELOOP : taken == NameTakenBy::Directory ? EISDIR : ENXIO;
        return -1;
    }
    int result;
    do {
        // Shared, so several instances can hold it together; non-blocking, so an exclusive holder
        // makes this fail instead of stalling start-up.
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // close may overwrite errno, which the caller still needs.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool createNamedMutex(const char *name, std::string &failure)
{
    const std::string path = namedMutexPath(name);
    if (path.empty()) {
        failure = std::string("\"") + name + "\" has no place for its lock file";
        return false;
    }
    if (openLockFile(path) >= 0)
        return true;
    failure = "lock file \"" + path + "\" cannot be taken: " + std::strerror(errno);
    return false;
}
