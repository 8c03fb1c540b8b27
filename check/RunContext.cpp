// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunContext.h"

#include "HudaqLibrary.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace check {

// Collects the facts known when a run starts, leaving loadAtEnd empty.
RunContext runContextAtStart()
{
    RunContext context;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    // The formatted time takes 20 characters and its terminating null, so it fits.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    context.startUtc = text;
    context.hostName = hostName();
    context.deviceLibrary = hudaqLibrary().name();
    // Unset leaves hudaqSim without a value, which differs from an empty string.
    if (const char *sim = std::getenv("HUDAQ_SIM"))
        context.hudaqSim = sim;
    context.loadAtStart = loadAverage();
    return context;
}

}  // namespace check
