/*
 * Four fuzz entry points, each feeding one byte buffer to an image reader and aborting when a
 * result breaks a size rule that reader promises: the DIB reader from memory, the 24-bit BMP
 * reader through a scratch file, the PNG-to-packed-DIB road, and the content-sniffing decoder.
 * Silence replaces the message handler with one that drops all text, once per process, so reader
 * reports do not flood the fuzzer's output.
 */
#include "FuzzTargets.h"

#include "image/Bmp24.h"
#include "image/DecodeImage.h"
#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/DibPixels.h"
#include "image/PngCodec.h"
#include "platform/FileSystem.h"
#include "platform/MessageReporter.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace image::fuzz {

namespace {

void Quiet(std::u16string_view) {}

struct QuietMessages {
    QuietMessages() { platform::SetMessageHandler(Quiet); }
};

void Silence()
{
    // A function-local static: its constructor, and so the handler swap, runs on the first call
    // only.
    static QuietMessages quiet;
}

// ReadBmp24 reads by path, so each input goes through a file of this process.
const std::u16string& ScratchPath()
{
    // The process id in the file name keeps fuzzing processes running side by side from writing
    // over each other's input.
    static const std::u16string path =
        platform::TempFolder() + platform::FromUtf8("fuzz_bmp24_" + std::to_string(::getpid()) + ".bmp");
    return path;
}

} // namespace

void FuzzDibReader(const std::uint8_t* data, std::size_t size)
{
    Silence();
    MemoryDibFile file({data, size});
    CDib dib;
    if (dib.ReadFromFile(file)) {
        if (dib.ImageSize() != dib.Stride() * static_cast<std::size_t>(dib.Height())) {
            std::abort();
        }
        DibToBgrImage(dib);
        MemoryDibFile out;
        dib.WriteToFile(out);
    }
}

void FuzzReadBmp24(const std::uint8_t* data, std::size_t size)
{
    if (!platform::WriteWholeFile(ScratchPath(), data, size)) {
        return;
    }
    Bmp24 bitmap;
    if (ReadBmp24(ScratchPath(), bitmap) == 0) {
        // Rows of a 24-bit BMP are padded to four bytes: width 5 gives 6 * 3 = 18, and 18 & ~3 =
        // 16 bytes.
        const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 1) * 3 & ~std::size_t{3};
        if (bitmap.pixels.size() != stride * static_cast<std::size_t>(bitmap.height)) {
            std::abort();
        }
    }
    platform::RemoveFile(ScratchPath());
}

void FuzzPngRoad(const std::uint8_t* data, std::size_t size)
{
    const PackedDib packed = ReadPngToDib({data, size}, PngAlpha::ColourKey);
    if (packed) {
        // Touch every row so a short block would show under the sanitizer.
        const std::int32_t width = PackedDibWidth(packed.get());
        const std::int32_t height = PackedDibHeight(packed.get());
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
        volatile std::uint8_t sink = 0;
        for (std::int32_t y = 0; y < height; ++y) {
            // The packed block starts with a 40-byte header; this reads the last byte of row y,
            // which is the end of that row's block.
            sink = sink ^ packed.get()[40 + stride * static_cast<std::size_t>(y) + stride - 1];
        }
    }
}

void FuzzDecodeImage(const std::uint8_t* data, std::size_t size)
{
    Silence();
    const auto decoded = DecodeImage({data, size});
    if (decoded && decoded->pixels.size() != static_cast<std::size_t>(decoded->width) * decoded->height * 3) {
        std::abort();
    }
}

} // namespace image::fuzz
