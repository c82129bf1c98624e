// Expands RLE4/RLE8 bitmap data into uncompressed bottom-up rows.
#pragma once

#include "image/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace image {

// `bits` holds height rows of `stride` bytes, zeroed (pixels the data skips
// stay index 0). False when the data runs past a row or past the picture.
bool DecodeDibRle(std::span<const std::uint8_t> packed, bool rle4, std::int32_t width, std::int32_t height,
                  std::size_t stride, ByteBuffer& bits);

} // namespace image
