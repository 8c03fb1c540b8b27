// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include <string_view>

#include "BmpWriter.h"

namespace {

struct PictureWriter {
    std::string_view extension;  // lower case
    bool (*write)(const Raster2D_8BitRGBA &, const char *, std::error_code &);
};

// Searched in order by savePicture. Extensions must be in lower case, because equalIgnoringCase
// lowers only the file name's side.
constexpr PictureWriter pictureWriters[] = {
    {"bmp", writeBmp},
};

// The text after the last dot of the name's last component; empty without one.
std::string_view extensionOf(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind('/');
    // Directories are cut off first, so that a dot in one is not taken for the file's:
    // "a.bmp/photo" has no extension.
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // "shot.1.BMP" gives "BMP"; a name ending in a dot gives an empty text, as does one without a
    // dot.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// ASCII only, whatever the process's locale says about letters.
bool equalIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != lowerCase[i])
            return false;
    }
    return true;
}

} // namespace

bool savePicture(const Picture &picture, const char *fileName, std::error_code &error)
{
    const std::string_view extension = extensionOf(fileName);
    for (const PictureWriter &writer : pictureWriters) {
        if (equalIgnoringCase(extension, writer.extension)) {
            // The writers take a reference, so this 0 x 0 raster stands in for a null one.
            // writeBmp then produces the 54 header bytes alone.
            static const Raster2D_8BitRGBA noPixels;
            const Raster2D_8BitRGBA *raster = picture.raster();
            return writer.write(raster ? *raster : noPixels, fileName, error);
        }
    }
    // Reached only when no extension in the table matched; a writer's own failure has already
    // returned with its reason.
    error = std::make_error_code(std::errc::not_supported);
    return false;
}
