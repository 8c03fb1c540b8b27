/*
 * Turns a mutex name into the path of a lock file, opens that file and takes a shared flock on it.
 * createNamedMutex first asks namedMutexPath, where an empty path stops it before any file is
 * touched, and then calls openLockFile. On success the descriptor stays open, and that keeps the
 * lock.
 */
#include "NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, LockFileMode);
    if (fd < 0)
        return -1;
    // fstat looks at the file that was opened, whatever the path names by now. O_NONBLOCK above
    // lets the open of a pipe return, so that it can be turned down here.
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    int result;
    do {
        // LOCK_NB makes a conflicting exclusive lock fail at once instead of waiting; a call
        // interrupted by a signal is repeated.
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool createNamedMutex(const char *name)
{
    const std::string path = namedMutexPath(name);
    return !path.empty() && openLockFile(path) >= 0;
}
