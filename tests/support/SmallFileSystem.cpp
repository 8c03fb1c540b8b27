// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallFileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

SmallFileSystem::SmallFileSystem(std::size_t bytes, Access access)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-full-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        reason_ = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    // Set before mounting, so that the destructor removes the directory even if the mount fails.
    path_ = name.data();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    const unsigned long flags = MS_NOSUID | MS_NODEV | (access == ReadOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        reason_ = std::string("mount tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // The unmount comes first because rmdir fails on a mount point. MNT_DETACH lets it succeed
    // while files there are still open.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty())
        ::rmdir(path_.c_str());
}

void SmallFileSystem::fill(const std::string &name) const
{
    const int fd = ::open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::vector<char> block(4096, 'x');
    // A short write is still positive and goes round again; only 0 or an error, such as ENOSPC,
    // ends the loop.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last partial page too.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}
