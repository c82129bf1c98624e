/*
 * Expands run-length coded 4- or 8-bit bitmap data into a caller-sized buffer of rows.
 * DecodeDibRle walks the packed stream two bytes at a time, keeps a pixel cursor (x, y) and an
 * input index, and hands each pixel to PutPixel, which writes a byte or a nibble into row y of the
 * buffer.
 */
#include "image/DibRle.h"

namespace image {

namespace {

void PutPixel(ByteBuffer& bits, std::size_t stride, bool rle4, std::int32_t x, std::int32_t y,
              std::uint8_t value)
{
    // Only DecodeDibRle calls this, and only after checking that y is below height and that x
    // stays within the row width.
    std::uint8_t* row = bits.data() + stride * static_cast<std::size_t>(y);
    if (!rle4) {
        row[x] = value;
        return;
    }
    // In 4-bit rows the even pixel is the high nibble: x = 3 lands in the low nibble of byte 1,
    // and the other nibble is kept.
    std::uint8_t& byte = row[x / 2];
    byte = (x % 2 == 0) ? static_cast<std::uint8_t>((byte & 0x0F) | (value << 4))
                        : static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
}

} // namespace

bool DecodeDibRle(std::span<const std::uint8_t> packed, bool rle4, std::int32_t width, std::int32_t height,
                  std::size_t stride, ByteBuffer& bits)
{
    std::size_t i = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // A lone trailing byte cannot form a code and is ignored.
    while (i + 1 < packed.size()) {
        const std::uint8_t count = packed[i];
        const std::uint8_t value = packed[i + 1];
        i += 2;
        if (count > 0) {
            // Comparing count with width - x stays within int range; a run of 5 at x = 318 in a
            // 320-wide row is refused.
            if (y >= height || count > width - x) {
                return false;
            }
            for (int n = 0; n < count; ++n) {
                // An encoded 4-bit run alternates the two nibbles of value: count 5 with value
                // 0x12 gives 1, 2, 1, 2, 1.
                const std::uint8_t pixel = rle4 ? ((n % 2 == 0) ? value >> 4 : value & 0x0F) : value;
                PutPixel(bits, stride, rle4, x++, y, pixel);
            }
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            // y may reach height here; the y >= height checks refuse the next write.
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: { // delta
            if (i + 1 >= packed.size()) {
                return false;
            }
            const std::int32_t dx = packed[i];
            const std::int32_t dy = packed[i + 1];
            i += 2;
            // A delta may move the cursor to the row end or to y == height; only a later write
            // fails there.
            if (dx > width - x || dy > height - y) {
                return false;
            }
            x += dx;
            y += dy;
            break;
        }
        default: { // literal run of `value` pixels, padded to a 16-bit boundary
            // Absolute 4-bit runs pack two pixels per byte: 5 pixels read 3 bytes, and the padding
            // below makes the step 4.
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            if (y >= height || value > width - x || bytes > packed.size() - i) {
                return false;
            }
            for (int n = 0; n < value; ++n) {
                const std::uint8_t byte = packed[i + (rle4 ? n / 2 : n)];
                const std::uint8_t pixel = rle4 ? ((n % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte;
                PutPixel(bits, stride, rle4, x++, y, pixel);
            }
            i += bytes + (bytes % 2);
            break;
        }
        }
    }
    // Data that ends without an end-of-bitmap code keeps what was decoded.
    return true;
}

} // namespace image
