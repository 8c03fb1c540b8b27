// SPDX-License-Identifier: GPL-3.0-or-later
// Storing one 1920 x 1080 frame as a BMP file, against a plain write of the
// same number of bytes and Qt's own BMP writer, all to the same directory.
// Every figure counts the 24-bit file's bytes, so the rates compare directly.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "kits/imaging/PictureFile.h"

namespace {

constexpr uint32_t Width = 1920;
constexpr uint32_t Height = 1080;
// The 54 bytes are the BMP file header (14) and info header (40); each row of 3-byte pixels is
// rounded up to a multiple of 4. Here 3 * 1920 = 5760 needs no padding, so the size is 54 + 5760 *
// 1080 = 6220854.
constexpr std::size_t FileSize = 54 + std::size_t((3 * Width + 3) / 4 * 4) * Height;

// Computes an opaque 0xAARRGGBB test pixel from its position alone, so both picture benchmarks
// store the same image. For x = 1, y = 2 the channels are 9, 3 and 7, giving 0xFF090307.
uint32_t framePixel(uint32_t x, uint32_t y)
{
    return 0xFF000000u | ((x * 7 + y) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 | ((x + y * 3) & 0xFF);
}

const QTemporaryDir &benchDir()
{
    // Created on the first call and shared by all benchmarks; its destructor removes the directory
    // and the files in it at program exit.
    static const QTemporaryDir dir;
    return dir;
}

std::string benchFile(const char *name)
{
    return benchDir().filePath(name).toStdString();
}

void StoreFrameBmp(benchmark::State &state)
{
    auto raster = std::make_unique<Raster2D_8BitRGBA>(Width, Height);
    for (uint32_t y = 0; y < Height; ++y)
        for (uint32_t x = 0; x < Width; ++x)
            raster->row(y)[x] = framePixel(x, y);
    const Picture picture(std::move(raster));
    const std::string path = benchFile("Frame0.bmp");
    std::error_code error;
    for (auto _ : state) {
        if (!savePicture(picture, path.c_str(), error)) {
            state.SkipWithError(error.message().c_str());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
}
// Rates are taken from wall-clock time, so time spent waiting for the disk counts too.
BENCHMARK(StoreFrameBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainWrite(benchmark::State &state)
{
    const std::vector<char> bytes(FileSize, 0x5A);
    const std::string path = benchFile("plain.bin");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // A short write counts as a failure, and a failed open never reaches write.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
            state.SkipWithError("plain write failed");
            if (fd >= 0)
                ::close(fd);
            // Leaving here skips the close below, which would otherwise close the descriptor
            // twice.
            break;
        }
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void QImageSaveBmp(benchmark::State &state)
{
    // Format_RGB32 keeps one 32-bit 0xffRRGGBB value per pixel, which is what framePixel returns.
    QImage image(int(Width), int(Height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < Height; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(image.scanLine(int(y)));
        for (uint32_t x = 0; x < Width; ++x)
            line[x] = framePixel(x, y);
    }
    const QString path = QString::fromStdString(benchFile("qimage.bmp"));
    for (auto _ : state) {
        if (!image.save(path, "BMP")) {
            state.SkipWithError("QImage::save failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
}
BENCHMARK(QImageSaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
