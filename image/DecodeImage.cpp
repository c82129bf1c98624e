#include "image/DecodeImage.h"

#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/DibPixels.h"
#include "image/GifDecoder.h"
#include "image/JpegDecoder.h"
#include "image/PngCodec.h"

#include <cstring>

namespace image {

namespace {

// A TIFF is taken as readable when its first directory lies inside the file
// and names a width and a height; the pixels themselves are not decoded.
bool HasTiffDirectory(std::span<const std::uint8_t> bytes)
{
    const bool big = bytes[0] == 'M';
    const auto u16 = [&](std::size_t at) {
        return big ? static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1])
                   : static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
    };
    const auto u32 = [&](std::size_t at) {
        return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at) | u16(at + 2) << 16);
    };
    if (bytes.size() < 8) {
        return false;
    }
    const std::uint64_t directory = u32(4);
    if (directory < 8 || directory + 2 > bytes.size()) {
        return false;
    }
    const std::uint64_t count = u16(static_cast<std::size_t>(directory));
    if (count == 0 || directory + 2 + 12 * count > bytes.size()) {
        return false;
    }
    bool width = false;
    bool height = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = static_cast<std::size_t>(directory + 2 + 12 * i);
        const std::uint32_t tag = u16(entry);
        const std::uint32_t type = u16(entry + 2);
        const std::uint32_t value = type == 3 ? u16(entry + 8) : u32(entry + 8);
        width = width || (tag == 256 && value > 0);
        height = height || (tag == 257 && value > 0);
    }
    return width && height;
}

} // namespace

ImageKind SniffImageKind(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) {
        return ImageKind::Png;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        return ImageKind::Jpeg;
    }
    if (bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0)) {
        return ImageKind::Gif;
    }
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return ImageKind::Bmp;
    }
    if (bytes.size() >= 4 && (std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0) &&
        HasTiffDirectory(bytes)) {
        return ImageKind::Tiff;
    }
    return ImageKind::Unknown;
}

std::optional<BgrImage> DecodeImage(std::span<const std::uint8_t> bytes)
{
    switch (SniffImageKind(bytes)) {
    case ImageKind::Png: {
        const PackedDib packed = ReadPngToDib(bytes, PngAlpha::Drop);
        if (!packed) {
            return std::nullopt;
        }
        BgrImage image;
        image.width = PackedDibWidth(packed.get());
        image.height = PackedDibHeight(packed.get());
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
        const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
        image.pixels.resize(rowBytes * image.height);
        for (std::int32_t y = 0; y < image.height; ++y) {
            std::memcpy(image.Row(y), packed.get() + 40 + stride * static_cast<std::size_t>(image.height - 1 - y),
                        rowBytes);
        }
        return image;
    }
    case ImageKind::Jpeg:
        return DecodeJpeg(bytes);
    case ImageKind::Gif:
        return DecodeGif(bytes);
    case ImageKind::Bmp: {
        MemoryDibFile file(bytes);
        CDib dib;
        if (!dib.ReadFromFile(file)) {
            return std::nullopt;
        }
        return DibToBgrImage(dib);
    }
    case ImageKind::Tiff:
    case ImageKind::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace image
