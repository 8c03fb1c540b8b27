// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving by file name into a temporary directory of the test's own.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <system_error>

#include "kits/imaging/PictureFile.h"

class PictureFile : public ::testing::Test {
protected:
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }

    bool save(std::unique_ptr<Raster2D_8BitRGBA> raster, const char *name)
    {
        return savePicture(Picture(std::move(raster)), path(name).c_str(), error);
    }

    QTemporaryDir dir;
    std::error_code error;
};
