// What the first bytes of an encoded image declare: its kind (PNG, JPEG, GIF,
// BMP, TIFF) and its pixel size. No decoder is involved, so the SketchUp
// model can learn an image's size without linking any.
#pragma once

#include <cstdint>
#include <span>

namespace image {

enum class ImageKind { Unknown, Png, Jpeg, Gif, Bmp, Tiff };

// Largest side a header may declare: the size has to fit the signed 32-bit
// fields the model keeps. Whether the pixels can be decoded is the decoders'
// own limit (ImageLimits.h).
inline constexpr std::uint32_t kMaxDeclaredSide = 0x7FFFFFFF;

struct ImageHeader {
    ImageKind kind = ImageKind::Unknown;
    std::int32_t width = 0;   // both 0 when the size cannot be read
    std::int32_t height = 0;

    bool HasSize() const { return width > 0 && height > 0; }
};

// The kind comes from the signature alone; the size only when the header is
// all there, well formed and each side is 1 to kMaxDeclaredSide.
ImageHeader ReadImageHeader(std::span<const std::uint8_t> bytes);

} // namespace image
