// A read position over a byte span, for decoders that pull their input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace image {

struct MemorySource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    std::size_t Left() const { return size - position; }

    // Copies up to `count` bytes; returns how many were copied.
    std::size_t Take(void* out, std::size_t count)
    {
        count = std::min(count, Left());
        if (count > 0) {
            std::memcpy(out, data + position, count);
            position += count;
        }
        return count;
    }
};

} // namespace image
