// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashLogPath.h"

#include <cstring>
#include <thread>

// Keeps the path under a sequence count, so that reading needs no lock. publish() makes the count
// odd, stores the characters and makes it even again; read() accepts its copy only if the count
// has not moved. Publishers take turns through publishing_.
void CrashLogPath::publish(const char *path) noexcept
{
    const std::size_t length = std::strlen(path);
    if (length >= sizeof path_)
        return;
    while (publishing_.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    sequence_.fetch_add(1, std::memory_order_relaxed);
    // Pairs with the acquire fence in read(): a reader that saw a new character also sees the
    // count changed.
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i <= length; ++i)
        std::atomic_ref<char>(path_[i]).store(path[i], std::memory_order_relaxed);
    sequence_.fetch_add(1, std::memory_order_release);
    publishing_.clear(std::memory_order_release);
}

bool CrashLogPath::read(char *buffer, std::size_t size) const noexcept
{
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        const uint32_t before = sequence_.load(std::memory_order_acquire);
        if (before == 0)
            return false;
        // A publisher that crashed midway leaves the count odd; the attempts then run out and
        // read() returns false.
        if (before % 2 != 0)
            continue;
        std::size_t length = 0;
        bool fits = false;
        for (; length < size && length < sizeof path_; ++length) {
            buffer[length] =
                std::atomic_ref<char>(const_cast<char &>(path_[length])).load(std::memory_order_relaxed);
            if (buffer[length] == '\0') {
                fits = true;
                break;
            }
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (sequence_.load(std::memory_order_relaxed) == before)
            return fits;
    }
    return false;
}
