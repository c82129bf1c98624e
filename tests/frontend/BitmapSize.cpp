/*
 * Reads the first 30 bytes of a BMP file, requires the "BM" signature and an info header size of
 * at least 40 at offset 14, then takes the little-endian width, height and bit count at offsets
 * 18, 22 and 28. A power-of-two test for texture sizes sits alongside.
 */
#include "BitmapSize.h"

#include "PathText.h"

#include <array>
#include <fstream>

namespace {

// Builds the value from its highest byte down. The bytes 0x28 0 0 0 at offset 14 give 40. The
// callers keep at + count within the 30 bytes: the last read, 28 + 2, ends exactly at 30.
std::uint32_t Little(const std::array<unsigned char, 30>& bytes, std::size_t at, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

} // namespace

std::optional<BitmapSize> ReadBitmapSize(const std::string& utf8Path)
{
    std::ifstream in(PathOfUtf8(utf8Path), std::ios::binary);
    std::array<unsigned char, 30> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()) || header[0] != 'B' || header[1] != 'M') {
        return std::nullopt;
    }
    // The 40-byte info header and its later forms carry 32-bit sizes.
    if (Little(header, 14, 4) < 40) {
        return std::nullopt;
    }
    BitmapSize size;
    // The cast keeps the negative height of a top-down bitmap.
    size.width = static_cast<std::int32_t>(Little(header, 18, 4));
    size.height = static_cast<std::int32_t>(Little(header, 22, 4));
    size.bitsPerPixel = static_cast<std::uint16_t>(Little(header, 28, 2));
    return size;
}

bool IsPowerOfTwo(std::int64_t value)
{
    // value - 1 flips the lowest set bit and every bit below it, so the AND is zero only with a
    // single bit set: 64 & 63 is 0, but 48 & 47 is 32. Zero and negative values are refused first.
    return value > 0 && (value & (value - 1)) == 0;
}
