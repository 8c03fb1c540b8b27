// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's named mutex, held for as long as the process lives, so that
// another process can see that an instance runs. On Windows it is a mutex
// object of the system; on POSIX a lock file that the process holds with a
// shared flock (an exclusive, non-blocking flock on the same file fails).
// The handle or descriptor is never closed; it goes with the process.

#include <string>

// Where the named mutex name lives, as the log names it: on POSIX its lock
// file ("Global\" names are system-wide and live in /tmp; other names are
// per user and live in $XDG_RUNTIME_DIR; empty when the name has no place: no
// runtime directory, or a name with a slash in it); on Windows the name.
std::string namedMutexPath(const char *name);

// Creates the named mutex; false when it could not be created, with
// `failure` naming the lock file (if it has a place) or the mutex, and the
// reason.
bool createNamedMutex(const char *name, std::string &failure);

// Creates the named mutex globalName, else localName. Returns the warning
// for the log when globalName could not be had (empty when it could): which
// lock file failed and why, and whether localName is held instead. Start-up
// logs it once logging is set up.
std::string takeNamedMutex(const char *globalName, const char *localName);

#ifndef _WIN32
// Opens (creating if needed) and locks the lock file at path. The fixed name
// sits in a shared directory, so a planted link is not followed, a planted
// pipe cannot block the open and the file is never truncated. Returns the
// descriptor, or -1 with errno telling why.
int openLockFile(const std::string &path);
#endif
