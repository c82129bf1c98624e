// PNG decoding to a packed 24-bit bitmap and PNG encoding of composed rows,
// both on libpng. libpng's error jumps never leave PngCodec.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace image {

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

// One C-heap block: a 40-byte information header (24 bits, positive height)
// followed by the rows, bottom-up, blue-green-red, each padded to 4 bytes.
using PackedDib = std::unique_ptr<std::uint8_t[], FreeDeleter>;

enum class PngAlpha {
    ColourKey, // alpha 0 becomes black; other pixels never are pure black
    Drop,      // alpha is ignored
};

// Decodes any valid PNG (every colour type and bit depth; 16-bit samples keep
// their high byte, sBIT shifts apply). Null when the data is not a PNG, is
// damaged, or declares a size beyond the image limits.
// With ColourKey, `keyed` (when given) tells whether any pixel was fully
// transparent, so that the key really shows in the bitmap.
PackedDib ReadPngToDib(std::span<const std::uint8_t> bytes, PngAlpha alpha = PngAlpha::ColourKey,
                       bool* keyed = nullptr);

// The same for a file open for binary reading, from its current position.
PackedDib ReadPngToDib(std::FILE* file);

// Writes `buffer` (height rows of width x 3 or x 4 bytes, bottom row first)
// as a top-down RGB or RGBA PNG in place of the file at `path`. 0; -998 when
// the file cannot be created; -993 when the encoder or a write fails (an
// earlier file at `path` then stays as it was).
std::int32_t WritePng(bool alpha, std::u16string_view path, const std::uint8_t* buffer, std::int32_t width,
                      std::int32_t height);

// Width and height of a packed bitmap.
std::int32_t PackedDibWidth(const std::uint8_t* packed);
std::int32_t PackedDibHeight(const std::uint8_t* packed);

} // namespace image
