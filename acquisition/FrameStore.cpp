// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameStore.h"

#include <cinttypes>
#include <memory>
#include <string>
#include <system_error>

#include "LogMessage.h"
#include "Raster2D_8BitRGBAext.h"
#include "kits/imaging/KitString.h"
#include "kits/imaging/PictureFile.h"

// Writes one frame's pixels as a numbered bitmap file, in directory_ if one is set. The first
// failure in a row is logged and kept in failure_, while those after it are only counted. The next
// success logs how many frames were lost and clears both, so a later failure is logged afresh.
bool FrameStore::storeFrame(uint32_t &frameCount, uint32_t width, uint32_t height,
                            const void *pixels)
{
    std::string fileName = formatString("Frame%u.bmp", frameCount);
    if (!directory_.empty())
        fileName = directory_ + '/' + fileName;
    // Moves on before the write, so a frame that fails still uses up its number.
    if (++frameCount > LastFrameNumber)
        frameCount = 0;

    const Picture picture(std::make_unique<Raster2D_8BitRGBAext>(
        width, height, static_cast<const uint32_t *>(pixels)));
    std::error_code error;
    if (!savePicture(picture, fileName.c_str(), error)) {
        // An operator must learn that frames are being lost, but once per run.
        if (framesNotStored_++ == 0) {
            failure_ = "Cannot store frame file " + fileName + ": " + error.message() + ".";
            LogMessage(failure_.c_str(), Error).send();
        }
        return false;
    }
    if (framesNotStored_ != 0) {
        LogMessage(Info, "Storing frames works again with %s; frames not stored: %" PRIu64 ".",
                   fileName.c_str(), framesNotStored_)
            .send();
        framesNotStored_ = 0;
        failure_.clear();
    }
    return true;
}
