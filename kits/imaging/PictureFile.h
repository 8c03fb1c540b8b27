// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a picture by file name. The writer is chosen by the name's
// extension, compared without regard to case; only "bmp" has a writer.

#include <system_error>

#include "Picture.h"

// Writes the picture to fileName; a picture without pixels gives a file of
// an empty raster. False, with the reason in error, when no writer takes the
// extension (std::errc::not_supported, nothing written) or the writer fails
// (the system's reason).
bool savePicture(const Picture &picture, const char *fileName, std::error_code &error);
