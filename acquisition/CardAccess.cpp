// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardAccess.h"

#include "GrabberSequences.h"
#include "HudaqArguments.h"
#include "HudaqLibrary.h"

// Opens, closes and drives the card through the library object hudaqLibrary() returns; control
// words are written only when that library supplies register regions for the handle.
HUDAQHANDLE openCard()
{
    return hudaqLibrary().openDevice(HUDAQ_OPEN_NAME, HUDAQ_OPEN_ORDER, HUDAQ_OPEN_FLAGS);
}

void closeCard(HUDAQHANDLE device) { hudaqLibrary().closeDevice(device); }

bool writeVideoControlWord(HUDAQHANDLE device, uint32_t word)
{
    const DeviceResources *card = hudaqLibrary().deviceResources(device);
    if (!card)
        return false;
    writeVideoControl(*card, word);
    return true;
}
