// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file system that fills up: a tmpfs of a few pages mounted for one test,
// for what the program does on a full disk. Mounting needs the right to
// mount (root, as in CI); without it the test is skipped and says why.

#include <cstddef>
#include <string>

class SmallFileSystem {
public:
    enum Access { Writable, ReadOnly };

    // A read-only one stands for a directory nobody may write in, root
    // included.
    explicit SmallFileSystem(std::size_t bytes, Access access = Writable);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return mounted_; }
    // Why it could not be mounted.
    const std::string &reason() const { return reason_; }
    // The mount point, without a trailing separator.
    const std::string &path() const { return path_; }

    // Fills what is left with one file, so that the next write fails.
    void fill(const std::string &name) const;

private:
    std::string path_;
    std::string reason_;
    bool mounted_ = false;
};

// In a test: skips it unless the file system could be mounted.
#define SKIP_UNLESS_MOUNTED(fs) \
    if (!(fs).mounted())        \
    GTEST_SKIP() << "no small file system to fill: " << (fs).reason()
