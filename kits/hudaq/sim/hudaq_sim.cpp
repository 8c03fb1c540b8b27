// SPDX-License-Identifier: GPL-3.0-or-later
// The five device functions of the simulated card: a thin C layer over the
// card model. No exception leaves the library.

#pragma GCC visibility push(default)
#include "hudaq.h"
#pragma GCC visibility pop

#include "DeviceTable.h"
#include "ErrorLine.h"
#include "ReplaySource.h"
#include "SimConfig.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <exception>
#include <memory>
#include <optional>
#include <string>

using namespace hudaqsim;

namespace {

// The card's settings from HUDAQ_SIM; for a replay, the recording's
// under them, with the recording opened into replay.
std::optional<SimConfig> cardConfig(const char *text, std::unique_ptr<ReplaySource> &replay, std::string *error)
{
    const auto given = parseSimConfig(text, error);
    if (!given || given->replay.empty())
        return given;
    replay = ReplaySource::open(given->replay, error);
    if (!replay)
        return std::nullopt;
    return parseSimConfig(replayConfigText(replay->recordedConfig(), text), error);
}

// The simulated machine holds one card, number 1.
constexpr int CardNumber = 1;

}  // namespace

extern "C" {

HUDAQHANDLE HudaqOpenDevice(const char * /*name*/, int order, int /*flags*/)
{
    if (order != CardNumber)
        return 0;
    try {
        const char *env = std::getenv("HUDAQ_SIM");
        std::string error;
        std::unique_ptr<ReplaySource> replay;
        const auto config = cardConfig(env ? env : "", replay, &error);
        if (!config) {
            reportError(error);
            return 0;
        }
        if (config->faults & HUDAQ_SIM_FAULT_NOCARD ||
            (config->faults & HUDAQ_SIM_FAULT_NOREOPEN && cardClosedBefore()))
            return 0;
        return addCard(std::make_shared<CardModel>(*config, std::move(replay)));
    } catch (const std::bad_alloc &) {
        reportError("cannot map the card's registers and its DMA buffer");
    } catch (const std::exception &e) {
        reportError(std::string("cannot open the card: ") + e.what());
    }
    return 0;
}

void HudaqCloseDevice(HUDAQHANDLE h)
{
    try {
        // The handle is given up before the card is closed; a null result from removeCard skips
        // the close.
        if (const CardPtr card = removeCard(h))
            card->close();
    } catch (const std::exception &e) {
        reportError(std::string("cannot close the card: ") + e.what());
    }
}

const DeviceResources *HudaqGetDeviceResources(HUDAQHANDLE h)
{
    // The cast gives the fallback the pointer type the lambda returns; a bare nullptr has a type
    // of its own.
    return withCard(h, static_cast<const DeviceResources *>(nullptr),
                    [](CardModel &card) { return card.resources(); });
}

int HudaqGetDMAinfo(HUDAQHANDLE h, uint64_t *busAddress, void **hostAddress, uint32_t *size)
{
    return withCard(h, -1, [&](CardModel &card) { return card.dmaInfo(busAddress, hostAddress, size); });
}

int HudaqWaitForIrq(HUDAQHANDLE h, uint32_t timeoutMs, int /*flags*/)
{
    const int result = withCard(h, -1, [&](CardModel &card) { return card.waitForIrq(timeoutMs); });
    if (result < 0 && !findCard(h) && anyCardHasFault(HUDAQ_SIM_FAULT_BADHANDLE)) {
        // The badhandle fault: a handle that is not open waits like one.
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    return result;
}

}  // extern "C"
