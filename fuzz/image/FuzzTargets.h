// One entry per reader under fuzzing; the libFuzzer harnesses and the plain
// replayer call these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image::fuzz {

void FuzzDibReader(const std::uint8_t* data, std::size_t size);
void FuzzReadBmp24(const std::uint8_t* data, std::size_t size);
void FuzzPngRoad(const std::uint8_t* data, std::size_t size);
// The decoders behind the texture conversion: JPEG, GIF, BMP, PNG by content.
void FuzzDecodeImage(const std::uint8_t* data, std::size_t size);

} // namespace image::fuzz
