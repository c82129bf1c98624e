/*
 * Picks a decoder from the sniffed signature and brings each supported format to one top-down BGR
 * picture. PNG goes through the packed-bitmap reader and is copied out row by row, BMP is read
 * through CDib and converted by DibToBgrImage, and JPEG and GIF go to their own decoders. TIFF and
 * unknown data give nothing.
 */
#include "image/DecodeImage.h"

#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/DibPixels.h"
#include "image/GifDecoder.h"
#include "image/JpegDecoder.h"
#include "image/PngCodec.h"

#include <cstring>

namespace image {

ImageKind SniffImageKind(std::span<const std::uint8_t> bytes)
{
    const ImageHeader header = ReadImageHeader(bytes);
    // A TIFF is never decoded, so only one whose size can be read counts.
    if (header.kind == ImageKind::Tiff && !header.HasSize()) {
        return ImageKind::Unknown;
    }
    return header.kind;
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
        // Packed bitmap rows are padded to a multiple of four bytes: a width of 5 gives 15 pixel
        // bytes and a stride of 16.
        const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
        image.pixels.resize(rowBytes * image.height);
        for (std::int32_t y = 0; y < image.height; ++y) {
            // Rows are read as 3 bytes per pixel starting right after the 40-byte information
            // header, and stored rows run bottom-up, so output row y comes from stored row
            // height-1-y.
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
