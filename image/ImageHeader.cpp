/*
 * Reads an encoded image's kind and declared size from its header bytes, without decoding. KindOf
 * matches the leading signature. ReadImageHeader then dispatches to a per-format reader: PNG, GIF
 * and BMP sizes come from fixed offsets, JPEG markers are walked to the first frame header, and
 * the first TIFF directory is scanned. Each reader passes its numbers to Accept, which is the only
 * place the size is written, so a failed read leaves 0 x 0 while the kind stays set.
 */
#include "image/ImageHeader.h"

#include "platform/ByteOrder.h"

#include <cstring>

namespace image {
namespace {

using platform::LoadBe16;
using platform::LoadBe32;
using platform::LoadLe16;
using platform::LoadLe32;

bool Starts(std::span<const std::uint8_t> bytes, const char* signature, std::size_t length)
{
    // The length is passed explicitly because the TIFF signatures contain a zero byte that would
    // end a C string.
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

ImageKind KindOf(std::span<const std::uint8_t> bytes)
{
    if (Starts(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        return ImageKind::Png;
    }
    if (Starts(bytes, "\xFF\xD8\xFF", 3)) {
        return ImageKind::Jpeg;
    }
    if (Starts(bytes, "GIF87a", 6) || Starts(bytes, "GIF89a", 6)) {
        return ImageKind::Gif;
    }
    if (Starts(bytes, "BM", 2)) {
        return ImageKind::Bmp;
    }
    if (Starts(bytes, "II*\0", 4) || Starts(bytes, "MM\0*", 4)) {
        return ImageKind::Tiff;
    }
    return ImageKind::Unknown;
}

bool Accept(std::uint32_t w, std::uint32_t h, ImageHeader& header)
{
    // Zero is refused as well, so HasSize holds exactly when Accept succeeded.
    if (w == 0 || h == 0 || w > kMaxDeclaredSide || h > kMaxDeclaredSide) {
        return false;
    }
    header.width = static_cast<std::int32_t>(w);
    header.height = static_cast<std::int32_t>(h);
    return true;
}

// The first frame header (SOF0-SOF15 except DHT, JPG and DAC). Markers without
// a length (TEM, RST0-7, SOI) are stepped over; fill bytes 0xFF are skipped.
bool JpegSize(std::span<const std::uint8_t> d, ImageHeader& header)
{
    // Index 2 is just past the SOI marker that KindOf has already matched.
    std::size_t i = 2;
    // Four bytes cover a marker and its length field; data that runs out before a frame ends the
    // walk with false.
    while (i + 4 <= d.size()) {
        if (d[i] != 0xFF) {
            return false;
        }
        const std::uint8_t marker = d[i + 1];
        if (marker == 0xFF) {
            // A 0xFF after 0xFF is fill; stepping one byte keeps the real marker aligned.
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9) {
            return false;  // the image ended before any frame
        }
        const std::size_t length = LoadBe16(d.data() + i + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The frame segment holds the length, a precision byte, then a big-endian height at
            // i+5 and width at i+7; nine bytes from i cover both.
            return length >= 7 && i + 9 <= d.size() && Accept(LoadBe16(d.data() + i + 7), LoadBe16(d.data() + i + 5), header);
        }
        // The length counts its own two bytes, so a value below 2 cannot be stepped over and the
        // walk stops.
        if (length < 2) {
            return false;
        }
        // The step covers the marker and its segment: an APP0 of length 16 at i = 2 moves the walk
        // to i = 20.
        i += 2 + length;
    }
    return false;
}

// The first directory: inside the file, not overlapping the 8-byte header,
// every entry present; width (tag 256) and height (257) as SHORT or LONG.
bool TiffSize(std::span<const std::uint8_t> d, ImageHeader& header)
{
    if (d.size() < 8) {
        return false;
    }
    // 'II' means little-endian and 'MM' big-endian; KindOf has already checked the full four-byte
    // signature.
    const bool big = d[0] == 'M';
    const auto u16 = [&](std::size_t at) -> std::uint32_t { return big ? LoadBe16(d.data() + at) : LoadLe16(d.data() + at); };
    const auto u32 = [&](std::size_t at) { return big ? LoadBe32(d.data() + at) : LoadLe32(d.data() + at); };
    const std::uint64_t directory = u32(4);
    // The offset is held in 64 bits, so adding to an offset near 4 GiB cannot wrap.
    if (directory < 8 || directory + 2 > d.size()) {
        return false;
    }
    const std::uint64_t count = u16(static_cast<std::size_t>(directory));
    // Each entry is 12 bytes after a 2-byte count: a directory at offset 8 with 10 entries needs
    // 130 bytes.
    if (count == 0 || directory + 2 + 12 * count > d.size()) {
        return false;
    }
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        const auto entry = static_cast<std::size_t>(directory + 2 + 12 * k);
        const std::uint32_t tag = u16(entry);
        // A SHORT value sits in the first two bytes of the 4-byte value field; a repeated tag
        // keeps the last value found.
        const std::uint32_t type = u16(entry + 2);
        if ((tag != 256 && tag != 257) || (type != 3 && type != 4)) {
            continue;
        }
        (tag == 256 ? w : h) = type == 3 ? u16(entry + 8) : u32(entry + 8);
    }
    return Accept(w, h, header);
}

bool BmpSize(std::span<const std::uint8_t> d, ImageHeader& header)
{
    if (d.size() < 26) {
        return false;
    }
    // Rows run top-down when the height is negative; the size is its magnitude.
    const auto h = static_cast<std::int32_t>(LoadLe32(d.data() + 22));
    // Negating in unsigned arithmetic avoids signed overflow on INT32_MIN; its magnitude
    // 0x80000000 exceeds kMaxDeclaredSide and is refused.
    const std::uint32_t magnitude = h < 0 ? 0u - static_cast<std::uint32_t>(h) : static_cast<std::uint32_t>(h);
    // Width and height are the info-header fields at offsets 18 and 22.
    return Accept(LoadLe32(d.data() + 18), magnitude, header);
}

} // namespace

ImageHeader ReadImageHeader(std::span<const std::uint8_t> bytes)
{
    ImageHeader header;
    header.kind = KindOf(bytes);
    switch (header.kind) {
    case ImageKind::Png:
        // IHDR is the first chunk: length 13, type, width, height.
        if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
            // Width and height are the 32-bit big-endian fields right after the chunk type.
            Accept(LoadBe32(bytes.data() + 16), LoadBe32(bytes.data() + 20), header);
        }
        break;
    case ImageKind::Jpeg:
        JpegSize(bytes, header);
        break;
    case ImageKind::Gif:
        if (bytes.size() >= 10) {
            // The logical screen width and height, little-endian, follow the six-byte signature.
            Accept(LoadLe16(bytes.data() + 6), LoadLe16(bytes.data() + 8), header);
        }
        break;
    case ImageKind::Bmp:
        BmpSize(bytes, header);
        break;
    case ImageKind::Tiff:
        TiffSize(bytes, header);
        break;
    case ImageKind::Unknown:
        break;
    }
    return header;
}

} // namespace image
