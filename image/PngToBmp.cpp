/*
 * Turns a PNG file into a BMP file. ConvertPngToBmp checks both paths, decodes the whole PNG into
 * a packed bitmap with ReadPngToDib and closes the input. It then writes the bitmap through
 * WritePackedDib into a file that replaces the destination only on a successful commit.
 */
#include "image/PngToBmp.h"

#include "platform/ByteOrder.h"
#include "image/PathParts.h"
#include "image/UniqueFile.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"

#include <memory>
#include <string>

namespace image {

namespace {

bool HasExtension(std::u16string_view path, std::u16string_view expected)
{
    const auto parts = SplitPath(path);
    return parts && IsExtension(parts->extension, expected);
}

} // namespace

bool WritePackedDib(std::FILE* file, const std::uint8_t* packed)
{
    // Offsets 32 and 14 of the 40-byte header hold the colours-used count and the bits per pixel.
    // A zero count below 16 bits means a full palette of 2^bitCount entries.
    const std::uint32_t used = platform::LoadLe32(packed + 32);
    const std::uint32_t bitCount = platform::LoadLe16(packed + 14);
    std::uint32_t colors = used;
    if (colors == 0 && bitCount < 16) {
        colors = 1u << bitCount;
    }
    std::uint8_t fileHeader[14] = {};
    platform::StoreLe16(fileHeader, 0x4D42);
    // The pixel offset is 14 + 40 + 4 bytes per palette entry. For the 24-bit bitmaps ReadPngToDib
    // yields, colors stays 0, so the offset is 54.
    platform::StoreLe32(fileHeader + 10, 54 + 4 * colors);
    const std::size_t width = static_cast<std::uint32_t>(platform::LoadLeI32(packed + 4));
    const std::size_t height = static_cast<std::uint32_t>(platform::LoadLeI32(packed + 8));
    // Rows round up to 4 bytes. Width 5 at 24 bits gives (15 + 3) / 4 * 4 = 16 bytes per row, so
    // height 2 writes 40 + 32 = 72 bytes after the file header.
    const std::size_t size = 40 + 4 * static_cast<std::size_t>(colors) + (bitCount / 8 * width + 3) / 4 * 4 * height;
    const std::uint8_t trailer = 0;
    return std::fwrite(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader &&
           std::fwrite(packed, 1, size, file) == size && std::fwrite(&trailer, 1, 1, file) == 1;
}

bool ConvertPngToBmp(std::u16string_view srcPath, std::u16string_view bmpPath)
{
    if (!HasExtension(srcPath, u".png") || !HasExtension(bmpPath, u".bmp") || !FitsPathBuffer(bmpPath)) {
        return false;
    }
    UniqueFile input(FitsPathBuffer(srcPath) ? platform::OpenRegularFile(srcPath)
                                                                           : nullptr);
    if (!input) {
        platform::WriteConsole(u"input file (" + std::u16string(srcPath) + u") not open!\n");
        return false;
    }
    const PackedDib packed = ReadPngToDib(input.get());
    input.reset();
    if (!packed) {
        platform::WriteConsole(u"PNG file read error!\n");
        return false;
    }
    platform::ReplacingFile output(bmpPath);
    return output.Get() && WritePackedDib(output.Get(), packed.get()) && output.Commit();
}

} // namespace image
