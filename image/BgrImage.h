// A decoded picture: tightly packed rows of blue, green, red bytes, top row first.
#pragma once

#include "image/ByteBuffer.h"

#include <cstddef>
#include <cstdint>

namespace image {

struct BgrImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    ByteBuffer pixels; // width * height * 3 bytes

    std::uint8_t* Row(std::int32_t y) { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
    const std::uint8_t* Row(std::int32_t y) const
    {
        return pixels.data() + static_cast<std::size_t>(y) * width * 3;
    }
};

} // namespace image
