// Width, height and bit depth from the header of a BMP file, read with bounds
// checks; for checking the texture bitmaps a conversion left behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct BitmapSize {
    std::int32_t width = 0;
    std::int32_t height = 0; // negative for a top-down bitmap
    std::uint16_t bitsPerPixel = 0;
};

// Nothing when the file cannot be read or is no BMP file with an info header.
std::optional<BitmapSize> ReadBitmapSize(const std::string& utf8Path);

bool IsPowerOfTwo(std::int64_t value);
