// An owned C-runtime file, closed when it goes out of scope.
#pragma once

#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace image {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Turns `height` rows of `stride` bytes upside down in place.
void FlipRows(std::uint8_t* rows, std::size_t stride, std::size_t height);

} // namespace image
