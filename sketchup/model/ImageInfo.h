// What the header of an encoded image tells (PNG, JPEG, GIF, BMP, TIFF): its
// pixel size, and a file name for one kept without a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sk {

// True and the size when the header can be read (image/ImageHeader.h); false
// for anything else, leaving width and height as they were.
bool ReadImageSize(const std::uint8_t* data, std::size_t size, std::int32_t& width, std::int32_t& height);

// The file name of an image kept without one (embedded in a JSON model, say):
// "texture" and the extension of its kind, as "texture.png"; plain "texture"
// for a kind not known here.
std::u16string UnnamedImageFileName(const std::uint8_t* data, std::size_t size);

} // namespace sk
