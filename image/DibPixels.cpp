/*
 * Converts a normalised CDib into a top-down BGR picture, one pixel at a time. 24-bit pixels are
 * copied, paletted pixels look up Palette(), and 16- and 32-bit pixels are split by masks: the
 * bitmap's own for BI_BITFIELDS, otherwise 5-5-5 or 8-8-8. Channel then stretches each field to
 * 0..255.
 */
#include "image/DibPixels.h"

#include <bit>

namespace image {

namespace {

// Scales the bits of `mask` in `value` to 0..255.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask)
{
    // For mask 0x7C00 the shift is 10 and the maximum 31; a field of 16 gives 16 * 255 / 31 = 131.
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    return static_cast<std::uint8_t>(std::uint64_t{(value & mask) >> shift} * 255u / maximum);
}

} // namespace

std::optional<BgrImage> DibToBgrImage(const CDib& dib)
{
    if (!dib.HasBits() || dib.Width() <= 0 || dib.Height() <= 0) {
        return std::nullopt;
    }
    BgrImage image;
    image.width = dib.Width();
    image.height = dib.Height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    const int bitCount = dib.BitCount();
    const std::size_t stride = dib.Stride();
    const auto& palette = dib.Palette();
    const auto& masks = dib.Masks();
    const bool bitfields = dib.Compression() == kBiBitfields;
    // Default masks match the ones the reader assumes when a file has no bit-field compression.
    const std::array<std::uint32_t, 4> rgbMasks =
        bitfields ? masks
                  : (bitCount == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                    : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0});
    for (std::int32_t y = 0; y < image.height; ++y) {
        // Bitmap rows are bottom-up; the picture's rows top-down.
        const std::uint8_t* in = dib.Bits() + stride * static_cast<std::size_t>(image.height - 1 - y);
        std::uint8_t* out = image.Row(y);
        for (std::int32_t x = 0; x < image.width; ++x, out += 3) {
            if (bitCount == 24) {
                out[0] = in[3 * x];
                out[1] = in[3 * x + 1];
                out[2] = in[3 * x + 2];
            } else if (bitCount <= 8) {
                const int perByte = 8 / bitCount;
                // The leftmost pixel sits in the high bits. At 4 bits, x = 2 reads the high nibble
                // of byte 1 (shift 4) and x = 3 its low nibble (shift 0).
                const int shift = 8 - bitCount * (x % perByte + 1);
                const unsigned index = (in[x / perByte] >> shift) & ((1u << bitCount) - 1);
                // An index the palette does not cover, such as 150 in a table of 100 entries,
                // gives nothing for the whole picture.
                if (index >= palette.size()) {
                    return std::nullopt;
                }
                out[0] = palette[index].blue;
                out[1] = palette[index].green;
                out[2] = palette[index].red;
            } else {
                // Pixel bytes are little-endian: 16-bit values take two bytes, 32-bit values four.
                const std::uint32_t value = bitCount == 16
                                                ? static_cast<std::uint32_t>(in[2 * x] | (in[2 * x + 1] << 8))
                                                : static_cast<std::uint32_t>(in[4 * x]) | (in[4 * x + 1] << 8) |
                                                      (in[4 * x + 2] << 16) |
                                                      (static_cast<std::uint32_t>(in[4 * x + 3]) << 24);
                out[0] = Channel(value, rgbMasks[2]);
                out[1] = Channel(value, rgbMasks[1]);
                out[2] = Channel(value, rgbMasks[0]);
            }
        }
    }
    return image;
}

} // namespace image
