// Pixel size of an encoded image, read from its header (PNG, JPEG, GIF, BMP).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sk::skp {

struct PixelSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Zero sizes when the header is not recognised or is cut short.
PixelSize SniffImageSize(const std::uint8_t* data, std::size_t size);

} // namespace sk::skp
