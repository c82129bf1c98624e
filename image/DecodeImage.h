// Recognising an image file by its first bytes and decoding it to BGR pixels.
#pragma once

#include "image/BgrImage.h"
#include "image/ImageHeader.h"

#include <cstdint>
#include <optional>
#include <span>

namespace image {

// The kind by its signature; a TIFF only when its first directory gives a size.
ImageKind SniffImageKind(std::span<const std::uint8_t> bytes);

// Decodes PNG (alpha ignored), JPEG, GIF (first image) and BMP. TIFF is
// recognised by a well-formed first directory but not decoded. Nothing for
// anything else or damaged data.
std::optional<BgrImage> DecodeImage(std::span<const std::uint8_t> bytes);

} // namespace image
