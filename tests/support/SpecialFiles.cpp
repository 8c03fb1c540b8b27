// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpecialFiles.h"

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

bool plantSocket(const std::string &path)
{
    namespace fs = std::filesystem;
    const fs::path name(path);
    std::error_code error;
    // The working directory belongs to the whole process, so it is saved here and restored before
    // returning.
    const fs::path previous = fs::current_path(error);
    if (name.has_parent_path())
        fs::current_path(name.parent_path(), error);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string leaf = name.filename().string();
    bool bound = false;
    // Strictly less leaves room for the zero that ends the name: with Linux's 108-byte sun_path, a
    // leaf has at most 107 bytes.
    if (fd >= 0 && leaf.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, leaf.c_str(), leaf.size());
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    // Closing the descriptor leaves the bound name on disk.
    if (fd >= 0)
        ::close(fd);
    fs::current_path(previous, error);
    return bound;
}
