/*
 * Reads an encoded image's pixel width and height without decoding it. PNG, GIF and BMP give them
 * in fixed header fields, and JPEG is walked segment by segment up to its first frame header. A
 * header that is unrecognised, cut short or implausible gives a zero size.
 */
#include "sketchup/read/skp/ImageSize.h"

#include "sketchup/model/ByteOrder.h"

namespace sk::skp {
namespace {

PixelSize Checked(std::uint32_t w, std::uint32_t h)
{
    // Each side must be 1 to 2^20 (1048576) pixels; anything else becomes the zero size, so
    // callers get one "unknown" result.
    constexpr std::uint32_t kMax = 1u << 20;
    if (w == 0 || h == 0 || w > kMax || h > kMax) {
        return {};
    }
    return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

PixelSize JpegSize(const std::uint8_t* data, std::size_t size)
{
    // Starts past the start-of-image marker that SniffImageSize has already matched.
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
        // Start of image, TEM and RST0 to RST7 are standalone markers with no length field, so
        // only the two marker bytes are passed.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        std::size_t length = LoadBe16(data + pos + 2);
        // SOFn markers C0 to CF hold the frame size; C4 (DHT), C8 (JPG) and CC (DAC) share that
        // range but are not frames.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || pos + 9 > size) {
                return {};
            }
            // Frame header after the marker: length at +2, sample precision at +4, height at +5,
            // width at +7.
            return Checked(LoadBe16(data + pos + 7), LoadBe16(data + pos + 5));
        }
        if (length < 2) {
            return {};
        }
        // The length counts its own two bytes, so the next marker sits at pos + 2 + length.
        pos += 2 + length;
    }
    return {};
}

} // namespace

PixelSize SniffImageSize(const std::uint8_t* data, std::size_t size)
{
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
        return Checked(LoadBe32(data + 16), LoadBe32(data + 20));
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return JpegSize(data, size);
    }
    if (size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') {
        return Checked(LoadLe16(data + 6), LoadLe16(data + 8));
    }
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        std::uint32_t w = LoadLe32(data + 18);
        // A negative BMP height marks top-down rows, so its magnitude is used; negating in 64 bits
        // keeps INT32_MIN from overflowing, and its magnitude then fails the limit.
        std::int32_t h = static_cast<std::int32_t>(LoadLe32(data + 22));
        return Checked(w, static_cast<std::uint32_t>(h < 0 ? -static_cast<std::int64_t>(h) : h));
    }
    return {};
}

} // namespace sk::skp
