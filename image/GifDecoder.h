// GIF decoding with giflib: the first image of the file on its logical screen.
#pragma once

#include "image/BgrImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace image {

// Nothing when the data is not a GIF, holds no image, is damaged, uses a
// colour index outside its colour table, or declares a size beyond the limits.
std::optional<BgrImage> DecodeGif(std::span<const std::uint8_t> bytes);

} // namespace image
