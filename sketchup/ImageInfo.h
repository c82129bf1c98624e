// Pixel size of an encoded image from its header (PNG, JPEG, GIF, BMP, TIFF).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sk {

// True and the size when the header can be read; false for anything else.
bool ReadImageSize(const std::uint8_t* data, std::size_t size, std::int32_t& width, std::int32_t& height);

} // namespace sk
