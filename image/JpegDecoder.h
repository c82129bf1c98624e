// JPEG decoding with libjpeg-turbo. libjpeg's error jumps never leave JpegDecoder.cpp.
#pragma once

#include "image/BgrImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace image {

// Nothing when the data is not a decodable JPEG or declares a size beyond the
// image limits. Grayscale, YCbCr, RGB and CMYK/YCCK images are accepted.
std::optional<BgrImage> DecodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace image
