// Reading a plain 24-bit BMP file into its information header and pixel rows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace image {

struct Bmp24 {
    std::array<std::uint8_t, 40> info{};
    std::int32_t width = 0;
    std::int32_t height = 0;          // always positive; rows are bottom-up
    std::vector<std::uint8_t> pixels; // height rows of ((width + 1) * 3 & ~3) bytes
};

// 0; -998 the file cannot be opened; -997 shorter than its two headers;
// -995 not "BM"; -994 not an uncompressed 24-bit bitmap; -996 out of memory;
// -992 sizes that are invalid or run past the end of the file.
std::int32_t ReadBmp24(std::u16string_view path, Bmp24& bitmap);

} // namespace image
