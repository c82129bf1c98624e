// Small images made on the spot, a scratch folder per test, and readers for
// what the code under test writes.
#pragma once

#include "ScratchFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace image::test {

using Bytes = std::vector<std::uint8_t>;

using test_support::ScratchFolder;

std::u16string ToU16(const std::filesystem::path& path);

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// A BMP file. `rows` are stored as given (bottom-up for a positive height,
// already padded). `palette` entries are 0x00RRGGBB.
struct BmpSpec {
    std::int32_t width = 1;
    std::int32_t height = 1;
    int bitCount = 24;
    Bytes rows;
    std::vector<std::uint32_t> palette;
    std::uint32_t clrUsed = 0;
    std::uint32_t compression = 0;
    std::uint32_t headerSize = 40;
};
Bytes MakeBmp(const BmpSpec& spec);

// A 24-bit bottom-up BMP whose pixel (x, y) (y from the top) is colour(x, y) as 0x00RRGGBB.
template <typename Colour>
Bytes MakeBmp24(std::int32_t width, std::int32_t height, Colour colour)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    BmpSpec spec{width, height, 24, Bytes(stride * height, 0), {}, 0, 0, 40};
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = spec.rows.data() + stride * static_cast<std::size_t>(height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            row[3 * x] = static_cast<std::uint8_t>(c);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    return MakeBmp(spec);
}

// A PNG through libpng's simplified writer. `format` is a PNG_FORMAT_* value;
// `pixels` are top-down, tightly packed in that format.
Bytes MakePng(std::int32_t width, std::int32_t height, std::uint32_t format, const void* pixels,
              const void* colormap = nullptr, int colormapEntries = 0);

// A baseline JPEG of a horizontal grey ramp.
Bytes MakeJpeg(std::int32_t width, std::int32_t height);

// A GIF with one image whose pixels all use colour `index` of a 2-entry table.
Bytes MakeGif(std::int32_t width, std::int32_t height);

// A PNG file as RGBA 8-bit, top-down; empty when it cannot be read.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    Bytes pixels;
};
RgbaImage ReadPngFile(const std::filesystem::path& path);

// The fields of a 24-bit BMP file as the image code writes it.
struct BmpFacts {
    std::uint32_t fileSizeField = 0;
    std::uint32_t pixelOffset = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    std::size_t fileSize = 0;
    // Pixel (x, y from the top) as 0x00RRGGBB.
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;
    Bytes bytes;
};
BmpFacts ReadBmpFacts(const std::filesystem::path& path);

// Runs `body` in a child process whose files may not grow beyond `limit`
// bytes and returns the child's exit status (-1 when it did not exit).
int RunWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body);
// Whether RunWithFileSizeLimit can limit anything on this system.
bool CanLimitFileSize();

} // namespace image::test
