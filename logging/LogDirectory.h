// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory of the log files and the file operations done in it, apart
// from writing (AppendFile.h).

#include <cstdint>
#include <string>

// The directory the log files go to, ending in a separator: `requested`
// without its trailing blanks, tabs, line breaks and separators (both '/'
// and '\\') when what remains is an existing directory this process may
// write in, else the system's temporary directory (and `fellBack` is set),
// which is empty when there is none fit for this user.
std::string logDirectory(const char *requested, bool &fellBack);

// The separator that ends a directory name given out here; the system takes
// '/' on every platform.
inline constexpr char DirectorySeparator = '/';

// `text` (null reads as empty) without its trailing blanks, tabs, line breaks
// and separators.
std::string withoutTrailingJunk(const char *text);

// True when `path` names an existing directory.
bool isDirectory(const std::string &path);

// True when this process may create files in the existing `directory`.
bool mayCreateFilesIn(const std::string &directory);

// The system's temporary directory for this user, ending in a separator. On
// Windows GetTempPathA's, which is the user's own. Elsewhere the folder
// quorvel-<uid> below $TMPDIR (when that is a directory, else /tmp), made
// with mode 0700 and used only while it is a directory of ours with that
// mode, not a link; else $XDG_RUNTIME_DIR on the same terms; else empty.
std::string temporaryDirectory();

// Of the files in `directory` (which ends in a separator) whose names are
// `prefix`, anything, ".", `extension`, finds the one written last; between
// equal times the one listed later wins. Directories do not count. Sets
// `name` to that file's name without the directory and returns true, or
// returns false when there is none.
bool findLatestFile(const std::string &directory, const std::string &prefix,
                    const std::string &extension, std::string &name);

// Deletes a file. Returns 0 when the file is gone afterwards (deleted, or not
// there to begin with), else the system's error code.
uint32_t deleteFile(const char *path) noexcept;

// Creates the file, or empties it when it exists, and closes it again; a
// name held by a link or anything but a regular file is left alone.
void createEmptyFile(const char *path) noexcept;
