/*
 * Turns a texture image into a 24-bit BMP whose sides are powers of two up to 512, and rescales
 * existing bitmaps. The source extension picks the road: PNG goes through the packed-DIB reader
 * with a colour key, while JPEG, GIF and BMP go through the content-sniffing decoder, and anything
 * else is refused. Both roads hand a row view to WriteScaledBitmap, which resamples into a new
 * bitmap and writes it through a replacing file. Results come back as kTexture codes, with the
 * sizes and colour key noted in TextureImageChanges.
 */
#include "image/ConvertTextureImage.h"

#include "image/DecodeImage.h"
#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/DibPixels.h"
#include "image/ImageLimits.h"
#include "image/PathParts.h"
#include "image/PngCodec.h"
#include "image/Resample.h"
#include "image/UniqueFile.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"
#include "platform/Utf.h"

#include <memory>

namespace image {

namespace {

enum class Road { Png, Encode, Unsupported };

Road RoadFor(std::u16string_view extension)
{
    if (IsExtension(extension, u".png")) {
        return Road::Png;
    }
    for (std::u16string_view known : {u".jpg", u".jpeg", u".gif", u".bmp"}) {
        if (IsExtension(extension, known)) {
            return Road::Encode;
        }
    }
    return Road::Unsupported;
}

// Whether some decoder accepts the data. TIFF counts on its signature: the
// texture kinds we convert do not include it, but it is a readable image.
bool IsDecodable(std::span<const std::uint8_t> bytes)
{
    return SniffImageKind(bytes) == ImageKind::Tiff || DecodeImage(bytes).has_value();
}

bool IsBitmapDestination(std::u16string_view path)
{
    const auto parts = SplitPath(path);
    // The destination must split into parts, end in .bmp and fit the path buffer; callers check it
    // only after decoding succeeded.
    return parts && IsExtension(parts->extension, u".bmp") && FitsPathBuffer(path);
}

// Stretches the rows into a new 24-bit bitmap of the given size and writes it
// to `path`, replacing the file only once it is complete.
bool WriteScaledBitmap(const ConstBgrRows& source, std::int32_t width, std::int32_t height, std::u16string_view path)
{
    CDib target(DibSize{width, height}, 24);
    if (!target.AllocateBits()) {
        return false;
    }
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(target.Stride());
    // A DIB stores rows bottom-up, so the view starts at the last stored row and steps back one
    // stride at a time, which makes its row 0 the top of the picture.
    ResampleBgr(source, BgrRows{target.Bits() + stride * (height - 1), -stride, width, height});
    platform::ReplacingFile output(path);
    if (!output.Get()) {
        return false;
    }
    StdioDibFile file(output.Get());
    // Commit is reached only when the bitmap was written in full.
    return target.WriteToFile(file) && output.Commit();
}

ConstBgrRows RowsOf(const BgrImage& image)
{
    // Decoded rows are tightly packed with the top row first, so the stride is width * 3 and
    // positive.
    return {image.pixels.data(), static_cast<std::ptrdiff_t>(image.width) * 3, image.width, image.height};
}

// The bitmap of a width x height image, noted in `changes`.
bool WriteTextureBitmap(const ConstBgrRows& source, std::u16string_view path, TextureImageChanges& changes)
{
    changes.fromWidth = source.width;
    changes.fromHeight = source.height;
    changes.toWidth = TextureSide(source.width);
    // Each side rounds up on its own: 300 x 700 becomes 512 x 512, and 100 x 40 becomes 128 x 64.
    changes.toHeight = TextureSide(source.height);
    return WriteScaledBitmap(source, changes.toWidth, changes.toHeight, path);
}

std::int32_t Convert(std::span<const std::uint8_t> bytes, std::u16string_view srcPath, std::u16string_view bmpPath,
                     TextureImageChanges& changes)
{
    // Oversized data and data that no sniffer recognises are refused before the extension is
    // looked at.
    if (bytes.size() > kMaxFileBytes || SniffImageKind(bytes) == ImageKind::Unknown) {
        return kTextureUndecodable;
    }
    // A source path whose parts do not fit the path buffers is refused rather
    // than half converted.
    const auto parts = SplitPath(srcPath);
    if (!parts || !FitsPathBuffer(srcPath)) {
        return kTextureUndecodable;
    }
    switch (RoadFor(parts->extension)) {
    case Road::Unsupported:
        // A readable image under an unknown extension is told apart from bytes that nothing can
        // read.
        return IsDecodable(bytes) ? kTextureUnsupportedKind : kTextureUndecodable;
    case Road::Png: {
        const PackedDib packed = ReadPngToDib(bytes, PngAlpha::ColourKey, &changes.colourKey);
        if (!packed) {
            // Bytes that some decoder can read, but the PNG road cannot, count as a PNG failure
            // instead of undecodable.
            return IsDecodable(bytes) ? kTexturePngFailed : kTextureUndecodable;
        }
        if (!IsBitmapDestination(bmpPath)) {
            return kTexturePngFailed;
        }
        const std::int32_t width = PackedDibWidth(packed.get());
        const std::int32_t height = PackedDibHeight(packed.get());
        // Packed rows are padded to four bytes (width 5 gives 16), and the pixels start after a
        // 40-byte header.
        const std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(width) * 3 + 3) & ~std::ptrdiff_t{3};
        // The packed rows are bottom-up: the top row is the last one.
        const ConstBgrRows rows{packed.get() + 40 + stride * (height - 1), -stride, width, height};
        return WriteTextureBitmap(rows, bmpPath, changes) ? kTextureFromPng : kTexturePngFailed;
    }
    case Road::Encode: {
        const auto decoded = DecodeImage(bytes);
        if (!decoded) {
            return kTextureUndecodable;
        }
        if (!IsBitmapDestination(bmpPath)) {
            return kTextureEncodeFailed;
        }
        return WriteTextureBitmap(RowsOf(*decoded), bmpPath, changes) ? kTextureOk : kTextureEncodeFailed;
    }
    }
    // Reached only if the switch does not match any Road value.
    return kTextureUndecodable;
}

} // namespace

std::int32_t TextureSide(std::int32_t side)
{
    std::int32_t result = 1;
    // Doubles from 1 until it reaches the side or 512: 100 gives 128, 512 gives 512, 700 stops at
    // 512, and 0 or less gives 1.
    while (result < side && result < 512) {
        result *= 2;
    }
    return result;
}

std::int32_t ConvertTextureImage(std::span<const std::uint8_t> bytes, std::u16string_view srcPath,
                                 std::u16string_view bmpPath, TextureImageChanges* changes)
{
    TextureImageChanges ignored;
    // A null `changes` is written into a local that is then thrown away, so Convert never has to
    // check for null.
    TextureImageChanges& noted = changes != nullptr ? *changes : ignored;
    // Cleared first, so a failed call leaves no values from an earlier one.
    noted = TextureImageChanges{};
    try {
        return Convert(bytes, srcPath, bmpPath, noted);
    } catch (...) {
        // Out of memory while decoding or scaling.
        return kTextureEncodeFailed;
    }
}

std::int32_t ConvertTextureImage(std::u16string srcPath, std::u16string bmpPath, TextureImageChanges* changes)
{
    if (changes != nullptr) {
        *changes = TextureImageChanges{};
    }
    try {
        const auto bytes = platform::ReadWholeFile(srcPath, kMaxFileBytes);
        // A read that yields nothing counts as undecodable.
        return bytes ? ConvertTextureImage(*bytes, srcPath, bmpPath, changes) : kTextureUndecodable;
    } catch (...) {
        // Out of memory while reading.
        return kTextureEncodeFailed;
    }
}

// The source sizes are ignored; the sizes come from the file itself.
bool ScaleBitmapFile(std::int32_t /*srcWidth*/, std::int32_t /*srcHeight*/, const char16_t* inPath,
                     std::int32_t dstWidth, std::int32_t dstHeight, const char16_t* outPath)
{
    if (!inPath || !outPath || !IsAcceptedSize(dstWidth, dstHeight)) {
        return false;
    }
    try {
        CDib source;
        {
            UniqueFile file(
                platform::OpenRegularFile({inPath, platform::Utf16Length(inPath)}));
            if (!file) {
                return false;
            }
            StdioDibFile input(file.get());
            if (!source.ReadFromFile(input)) {
                return false;
            }
        }
        const std::u16string_view output{outPath, platform::Utf16Length(outPath)};
        // 24-bit pixels are used in place through a bottom-up view; other depths are converted by
        // DibToBgrImage first.
        if (source.BitCount() == 24) {
            const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(source.Stride());
            const ConstBgrRows rows{source.Bits() + stride * (source.Height() - 1), -stride, source.Width(),
                                    source.Height()};
            return WriteScaledBitmap(rows, dstWidth, dstHeight, output);
        }
        const auto pixels = DibToBgrImage(source);
        return pixels && WriteScaledBitmap(RowsOf(*pixels), dstWidth, dstHeight, output);
    } catch (...) {
        return false;
    }
}

} // namespace image
