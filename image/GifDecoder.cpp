/*
 * Decodes the first image of a GIF held in memory onto a BGR canvas the size of its logical
 * screen. DecodeGif opens giflib over a MemorySource through ReadFromMemory and skips extension
 * records until the first image descriptor. ReadFirstImage then reads that frame's rows and maps
 * each colour index through the local or global colour table. The GifCloser deleter closes the
 * giflib handle on every return path, and canvas pixels the frame does not cover stay 0.
 */
#include "image/GifDecoder.h"

#include "image/ImageLimits.h"
#include "image/MemorySource.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace image {

namespace {

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<MemorySource*>(gif->UserData);
    // giflib passes an int length; a negative one is clamped to 0 so Take copies nothing, and near
    // the end Take returns fewer bytes than asked.
    return static_cast<int>(source->Take(out, static_cast<std::size_t>(std::max(length, 0))));
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

bool SkipExtension(GifFileType* gif)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
        return false;
    }
    // Each call replaces block with the next sub-block; the loop ends when giflib sets it to null
    // after the last one.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
            return false;
        }
    }
    return true;
}

bool ReadFirstImage(GifFileType* gif, BgrImage& image)
{
    if (DGifGetImageDesc(gif) != GIF_OK) {
        return false;
    }
    const GifImageDesc& frame = gif->Image;
    // A local colour table takes precedence over the global one; with neither, the image is
    // refused.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || !colors->Colors || frame.Width <= 0 || frame.Height <= 0 ||
        !IsAcceptedSize(frame.Width, frame.Height)) {
        return false;
    }
    std::int64_t screenWidth = gif->SWidth;
    std::int64_t screenHeight = gif->SHeight;
    // A screen declared 0 wide or high is replaced by the frame's extent from the origin: a 20x10
    // frame at (5, 3) gives a 25x13 canvas.
    if (screenWidth == 0 || screenHeight == 0) {
        screenWidth = frame.Left + static_cast<std::int64_t>(frame.Width);
        screenHeight = frame.Top + static_cast<std::int64_t>(frame.Height);
    }
    if (!IsAcceptedSize(screenWidth, screenHeight)) {
        return false;
    }
    image.width = static_cast<std::int32_t>(screenWidth);
    image.height = static_cast<std::int32_t>(screenHeight);
    // Both sides are at most kMaxSide and their product at most kMaxPixels, so the 64-bit product
    // times 3 cannot overflow.
    image.pixels.assign(static_cast<std::size_t>(screenWidth * screenHeight * 3), 0);

    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // Interlaced images send rows in four passes.
    static constexpr int kStart[] = {0, 4, 2, 1};
    // Pass 1 takes every 8th row from 0, pass 2 every 8th from 4, pass 3 every 4th from 2 and pass
    // 4 every 2nd from 1, so a 10-row frame arrives as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kStart[pass] : 0;
        const int step = frame.Interlace ? kStep[pass] : 1;
        for (int y = start; y < frame.Height; y += step) {
            if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) {
                return false;
            }
            const std::int64_t row = frame.Top + static_cast<std::int64_t>(y);
            for (int x = 0; x < frame.Width; ++x) {
                // The index is checked before the off-screen skip, so a bad index anywhere in the
                // frame rejects the file.
                if (line[static_cast<std::size_t>(x)] >= colors->ColorCount) {
                    return false;
                }
                const std::int64_t column = frame.Left + static_cast<std::int64_t>(x);
                if (row >= screenHeight || column >= screenWidth) {
                    continue; // parts of the frame outside the screen are not shown
                }
                const GifColorType& c = colors->Colors[line[static_cast<std::size_t>(x)]];
                // The canvas is top-down BGR, 3 bytes per pixel, with no row padding.
                std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>((row * screenWidth + column) * 3);
                out[0] = c.Blue;
                out[1] = c.Green;
                out[2] = c.Red;
            }
        }
    }
    return true;
}

} // namespace

std::optional<BgrImage> DecodeGif(std::span<const std::uint8_t> bytes)
{
    // Six bytes are required, but only the three-byte prefix is compared, so any version string
    // reaches giflib.
    if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) {
        return std::nullopt;
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadFromMemory, &error));
    if (!gif) {
        return std::nullopt;
    }
    // Extensions before the first image are read and discarded; a terminator or any other record
    // before an image yields nothing.
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK) {
            return std::nullopt;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(gif.get())) {
                return std::nullopt;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            BgrImage image;
            if (!ReadFirstImage(gif.get(), image)) {
                return std::nullopt;
            }
            return image;
        } else {
            return std::nullopt;
        }
    }
}

} // namespace image
