// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileTestSupport.h"

#include <cerrno>
#include <cstdio>
#include <elf.h>
#include <fstream>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Implements on Linux what the log file's tests ask of the system, from the temporary folder and
// file times to expected error texts and a damaged program. The functions share no state, and
// failed stat or utimensat calls surface as failures of the running test.
const char TemporaryDirectoryVariable[] = "TMPDIR";

fs::path ownTemporaryFolder(const fs::path &temporary)
{
    const fs::path folder = temporary / ("quorvel-" + std::to_string(::geteuid()));
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string modificationText(const char *path)
{
    struct stat info;
    EXPECT_EQ(::stat(path, &info), 0);
    std::tm utc{};
    gmtime_r(&info.st_mtim.tv_sec, &utc);
    char text[64];
    // tm counts years from 1900 and months from 0; 123456789 ns print as .123.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(info.st_mtim.tv_nsec / 1000000));
    return text;
}

std::string programPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

std::string directoryAsFileError()
{
    return systemErrorReport(EISDIR);
}

void setModificationTime(const fs::path &path, std::time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

fs::path damagedCopy(const fs::path &program, const fs::path &copy)
{
    fs::copy_file(program, copy);
    // Opening with in as well as out keeps the copied bytes; out alone would truncate the file,
    // and only one byte is to change.
    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(EI_DATA);
    file.put(static_cast<char>(ELFDATA2MSB));
    return copy;
}
