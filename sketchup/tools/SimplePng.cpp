/*
 * Encodes an RGB buffer as a minimal PNG. Each scanline gets a leading filter byte, all scanlines
 * are zlib-compressed into one IDAT, and Chunk frames IHDR, IDAT and IEND with big-endian lengths
 * and CRCs. MakeCheckerPng fills a square buffer and passes it to EncodeSimplePng.
 */
#include "sketchup/tools/SimplePng.h"

#include <zlib.h>

#include <cstring>

namespace sk {
namespace {

// Writes the value big-endian, most significant byte first, as PNG requires.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<std::uint8_t> EncodeSimplePng(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint8_t>& rgb)
{
    // Both dimensions must be 1 to 4096, and the buffer must hold exactly width × height × 3
    // bytes: 768 for a 16 × 16 image.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        rgb.size() != std::size_t{width} * height * 3) {
        return {};
    }
    std::vector<std::uint8_t> raw;
    raw.reserve((std::size_t{width} * 3 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const auto* row = rgb.data() + std::size_t{y} * width * 3;
        raw.insert(raw.end(), row, row + std::size_t{width} * 3);
    }
    // compressBound gives the worst-case size, and compress2 replaces packedSize with the actual
    // size.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    // Bit depth 8 and colour type 2 (truecolour), followed by compression, filter and interlace
    // methods, all 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

std::vector<std::uint8_t> MakeCheckerPng(std::uint32_t size, std::uint32_t cells, std::uint32_t colorA,
                                         std::uint32_t colorB)
{
    if (size == 0 || cells == 0) {
        return {};
    }
    std::vector<std::uint8_t> rgb(std::size_t{size} * size * 3);
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            // With size 16 and 4 cells, pixel (5, 2) falls in cell (1, 0), whose sum is odd, so it
            // gets colorB.
            const bool a = ((x * cells / size) + (y * cells / size)) % 2 == 0;
            const std::uint32_t c = a ? colorA : colorB;
            std::uint8_t* p = &rgb[(std::size_t{y} * size + x) * 3];
            // Colours are given as 0xRRGGBB.
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
    }
    return EncodeSimplePng(size, size, rgb);
}

} // namespace sk
