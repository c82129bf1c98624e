// Turns a texture image (PNG, JPEG, GIF or BMP, recognised by content) into a
// 24-bit bitmap whose sides are powers of two no larger than 512.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace image {

// Result codes of ConvertTextureImage.
inline constexpr std::int32_t kTextureOk = 0;
inline constexpr std::int32_t kTextureFromPng = -800;        // converted from a PNG; a success
inline constexpr std::int32_t kTextureUnsupportedKind = -989; // extension not handled; nothing written
inline constexpr std::int32_t kTexturePngFailed = -990;
inline constexpr std::int32_t kTextureEncodeFailed = -991;
inline constexpr std::int32_t kTextureUndecodable = -992;

// What a successful conversion changed about the image, for a caller that
// tells the user.
struct TextureImageChanges {
    std::int32_t fromWidth = 0, fromHeight = 0;  // the image's own size
    std::int32_t toWidth = 0, toHeight = 0;      // the bitmap's
    bool colourKey = false;  // fully transparent pixels became the black colour key
};

// Converts `srcPath` into the bitmap `bmpPath` (which should end in ".bmp").
// 0 or -800 on success with `bmpPath` written (and `changes`, when given,
// filled); -989 when the source decodes but its extension is none of .png
// .jpg .jpeg .gif .bmp; -990, -991 or -992 on failure, leaving no file at
// `bmpPath`.
std::int32_t ConvertTextureImage(std::u16string srcPath, std::u16string bmpPath,
                                 TextureImageChanges* changes = nullptr);

// The same for an image already in memory: `bytes` are the file's contents and
// `srcPath` the name it goes by (its extension and length count as above; it
// is not read).
std::int32_t ConvertTextureImage(std::span<const std::uint8_t> bytes, std::u16string_view srcPath,
                                 std::u16string_view bmpPath, TextureImageChanges* changes = nullptr);

// Reads the bitmap `inPath`, stretches it to dstWidth x dstHeight (area average
// when reducing, bilinear when enlarging) and writes it as a 24-bit bitmap to
// `outPath` (which may equal `inPath`). srcWidth and srcHeight are only a hint;
// the file's own header decides. False, with nothing written, when the source
// cannot be read as a bitmap, a size is out of range or the output cannot be
// written.
bool ScaleBitmapFile(std::int32_t srcWidth, std::int32_t srcHeight, const char16_t* inPath,
                     std::int32_t dstWidth, std::int32_t dstHeight, const char16_t* outPath);

// The side a texture gets: the smallest power of two not below `side`
// (1 for side <= 1), at most 512.
std::int32_t TextureSide(std::int32_t side);

} // namespace image
