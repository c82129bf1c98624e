// Stretching 24-bit pixels to another size, each axis on its own: reduction
// averages the source area a target pixel covers, enlargement is bilinear.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image {

// Rows of blue-green-red pixels. `top` is the top row; `stride` is the byte
// distance to the next row down (negative for bottom-up bitmaps).
struct ConstBgrRows {
    const std::uint8_t* top;
    std::ptrdiff_t stride;
    std::int32_t width;
    std::int32_t height;
};

struct BgrRows {
    std::uint8_t* top;
    std::ptrdiff_t stride;
    std::int32_t width;
    std::int32_t height;
};

// Both sizes must be positive.
void ResampleBgr(const ConstBgrRows& source, const BgrRows& target);

} // namespace image
