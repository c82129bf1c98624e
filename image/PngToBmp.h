// PNG to 24-bit BMP conversion: the core of ImgSyn_PngToBmp and the PNG road
// of the texture conversion.
#pragma once

#include "image/PngCodec.h"

#include <cstdio>
#include <string_view>

namespace image {

// Writes a packed bitmap as a BMP file: file header (total size 0), header,
// rows and one trailing zero byte. False when a write fails.
bool WritePackedDib(std::FILE* file, const std::uint8_t* packed);

// Converts the PNG `srcPath` into the BMP `bmpPath`. The extensions must be
// .png and .bmp (any case) and each path shorter than 260 units. Prints the
// console messages for an unreadable or undecodable PNG. False leaves no
// output file and an earlier file at `bmpPath` untouched.
bool ConvertPngToBmp(std::u16string_view srcPath, std::u16string_view bmpPath);

} // namespace image
