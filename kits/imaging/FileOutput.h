#pragma once
// Whole files written from one block of memory: one write call where the
// system takes it all at once, which a regular file does.

#include <cstddef>
#include <system_error>

// Creates fileName, or truncates it when it exists, and writes size bytes of
// data to it. False, with the system's reason in error, when the file cannot
// be created, written or closed.
bool writeWholeFile(const char *fileName, const void *data, std::size_t size,
                    std::error_code &error);
