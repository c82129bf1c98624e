/*
 * Reads the pixel width and height from the header of a PNG, JPEG, GIF or BMP image held in
 * memory, recognising each format by its leading signature bytes. PNG, GIF and BMP give their size
 * at fixed offsets. JPEG needs a walk over its marker segments up to the first frame header. Every
 * result passes one range check, and an unknown, truncated or out-of-range image gives a
 * value-initialised PixelSize.
 */
#include "sketchup/skp/ImageSize.h"

namespace sk::skp {
namespace {

// Byte-order helpers; each reads only the bytes its width needs, with no bounds check of its own.
std::uint32_t Be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] << 8 | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[1] << 8 | p[0]); }

PixelSize Checked(std::uint32_t w, std::uint32_t h)
{
    // A zero size, or one above 1u << 20 (1048576) pixels, is rejected; the cap also keeps both
    // values inside int32_t for the cast below.
    constexpr std::uint32_t kMax = 1u << 20;
    if (w == 0 || h == 0 || w > kMax || h > kMax) {
        return {};
    }
    return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

PixelSize JpegSize(const std::uint8_t* data, std::size_t size)
{
    // Starts just after the two-byte start-of-image marker that SniffImageSize has already
    // matched.
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) {
            return {};
        }
        std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;  // fill byte
            continue;
        }
        // Start-of-image, TEM and the restart markers RST0 to RST7 have no length field and take
        // only their two bytes.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        std::size_t length = Be16(data + pos + 2);
        // The SOF markers in the range C0 to CF, less C4, C8 and CC; their segment holds the
        // precision at +4, the height at +5 and the width at +7.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || pos + 9 > size) {
                return {};
            }
            return Checked(Be16(data + pos + 7), Be16(data + pos + 5));
        }
        // A segment length counts its own two bytes, so a value below 2 is malformed.
        if (length < 2) {
            return {};
        }
        pos += 2 + length;
    }
    return {};
}

} // namespace

PixelSize SniffImageSize(const std::uint8_t* data, std::size_t size)
{
    // The IHDR width and height are big-endian 32-bit values at bytes 16 and 20.
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        return Checked(Be32(data + 16), Be32(data + 20));
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return JpegSize(data, size);
    }
    if (size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
        return Checked(Le16(data + 6), Le16(data + 8));
    }
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        // The BMP info header stores width and height as little-endian 32-bit values at 18 and 22;
        // a negative height marks a top-down bitmap, so its magnitude is used.
        std::uint32_t w = Le16(data + 18) | Le16(data + 20) << 16;
        std::int32_t h = static_cast<std::int32_t>(Le16(data + 22) | Le16(data + 24) << 16);
        return Checked(w, static_cast<std::uint32_t>(h < 0 ? -static_cast<std::int64_t>(h) : h));
    }
    return {};
}

} // namespace sk::skp
