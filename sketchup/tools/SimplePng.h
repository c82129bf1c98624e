// A minimal PNG encoder (8-bit RGB, no filtering) for pictures our own tools
// make: the generator's texture and the example model's picture.
#pragma once

#include <cstdint>
#include <vector>

namespace sk {

// `rgb` holds width * height * 3 bytes, rows top to bottom. Empty on failure.
std::vector<std::uint8_t> EncodeSimplePng(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint8_t>& rgb);

// A checkerboard of two colours with `cells` squares a side.
std::vector<std::uint8_t> MakeCheckerPng(std::uint32_t size, std::uint32_t cells, std::uint32_t colorA,
                                         std::uint32_t colorB);

} // namespace sk
