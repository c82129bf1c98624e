/*
 * Reads an uncompressed 24-bit BMP from an open file: the 14-byte file header, the 40-byte info
 * header kept in the Bmp24, then the pixel rows, checking every size against the file's length
 * before allocating. ReadBmp24 opens the path and clears the result on any failure, so a caller
 * gets either a full bitmap or an empty one.
 */
#include "image/Bmp24.h"

#include "platform/ByteOrder.h"
#include "image/ImageLimits.h"
#include "image/UniqueFile.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace image {

namespace {

std::int32_t ReadOpenBmp24(std::FILE* file, Bmp24& bitmap)
{
    std::uint8_t fileHeader[14];
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) != sizeof fileHeader) {
        return -997;
    }
    if (platform::LoadLe16(fileHeader) != 0x4D42) {
        return -995;
    }
    if (std::fread(bitmap.info.data(), 1, bitmap.info.size(), file) != bitmap.info.size()) {
        return -997;
    }
    const std::uint8_t* info = bitmap.info.data();
    // Offset 14 of the info header is the bit count and offset 16 the compression field; only 24
    // bits with compression 0 pass.
    if (platform::LoadLe16(info + 14) != 24 || platform::LoadLe32(info + 16) != 0) {
        return -994;
    }
    const std::int64_t width = platform::LoadLeI32(info + 4);
    const std::int64_t storedHeight = platform::LoadLeI32(info + 8);
    const std::int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    const auto fileSize = platform::FileSize(file);
    if (!IsAcceptedSize(width, height) || !fileSize) {
        return -992;
    }
    // Pixels follow the headers, or start where a longer header says they do.
    std::uint64_t offset = 54;
    const std::uint32_t declaredOffset = platform::LoadLe32(fileHeader + 10);
    // A declared offset at or below 54, or past the end of the file, is ignored and 54 is used.
    if (declaredOffset > 54 && declaredOffset <= *fileSize) {
        offset = declaredOffset;
    }
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 1) * 3 & ~std::uint64_t{3};
    // Width 5, height 3: stride 16 and 48 bytes, which must fit between the offset and the end of
    // the file.
    const std::uint64_t bytes = stride * static_cast<std::uint64_t>(height);
    if (offset > *fileSize || bytes > *fileSize - offset) {
        return -992;
    }
    // After both headers the file position is already 54, so only another offset needs a seek.
    if (offset != 54 && std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
        return -992;
    }
    try {
        bitmap.pixels.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return -996;
    }
    if (std::fread(bitmap.pixels.data(), 1, bitmap.pixels.size(), file) != bitmap.pixels.size()) {
        return -992;
    }
    if (storedHeight < 0) {
        // Top-down rows are turned around so that every caller sees bottom-up rows.
        FlipRows(bitmap.pixels.data(), static_cast<std::size_t>(stride), static_cast<std::size_t>(height));
        // The stored height is made positive so the info header agrees with the flipped rows.
        platform::StoreLeI32(bitmap.info.data() + 8, static_cast<std::int32_t>(height));
    }
    bitmap.width = static_cast<std::int32_t>(width);
    bitmap.height = static_cast<std::int32_t>(height);
    return 0;
}

} // namespace

std::int32_t ReadBmp24(std::u16string_view path, Bmp24& bitmap)
{
    UniqueFile file(platform::OpenRegularFile(path));
    if (!file) {
        return -998;
    }
    const std::int32_t result = ReadOpenBmp24(file.get(), bitmap);
    if (result != 0) {
        // Any failure resets the whole bitmap, including the info bytes already read.
        bitmap = Bmp24{};
    }
    return result;
}

} // namespace image
