/*
 * Swaps row y with row height - 1 - y over the top half, so an odd height's middle row stays put.
 */
#include "image/UniqueFile.h"

#include <algorithm>

namespace image {

void FlipRows(std::uint8_t* rows, std::size_t stride, std::size_t height)
{
    for (std::size_t y = 0; y < height / 2; ++y) {
        std::swap_ranges(rows + stride * y, rows + stride * (y + 1), rows + stride * (height - 1 - y));
    }
}

} // namespace image
