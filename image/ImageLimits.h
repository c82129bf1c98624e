// Limits and checked size arithmetic for everything the image code reads.
// A file controls every number it declares, so each size is checked here
// before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace image {

// Largest side and pixel count a decoded image may have. 32 megapixels covers
// any texture photo; beyond it a declared size is treated as hostile.
inline constexpr std::int64_t kMaxSide = 65535;
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 25;

// Largest image file the decoders read into memory.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{512} << 20;

// a * b, or nothing when the product does not fit in 64 bits.
inline std::optional<std::uint64_t> CheckedMultiply(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return std::nullopt;
    }
    return product;
}

// True when width x height is a size the decoders accept.
inline bool IsAcceptedSize(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPixels;
}

// Bytes of one bitmap row of `width` pixels at `bitCount` bits, padded to 4 bytes.
inline std::optional<std::uint64_t> DibStride(std::int64_t width, unsigned bitCount)
{
    if (width < 0) {
        return std::nullopt;
    }
    const auto bits = CheckedMultiply(static_cast<std::uint64_t>(width), bitCount);
    if (!bits || *bits > UINT64_MAX - 31) {
        return std::nullopt;
    }
    return (*bits + 31) / 32 * 4;
}

} // namespace image
