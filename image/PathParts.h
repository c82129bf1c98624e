// Splitting a UTF-16 path into drive, folder, name and extension, within the
// fixed sizes the rest of the system keeps paths in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace image {

// Paths are held in buffers of this many UTF-16 units, terminator included.
inline constexpr std::size_t kMaxPathUnits = 260;
// Folder, name and extension buffers; the drive buffer holds "X:".
inline constexpr std::size_t kMaxPartUnits = 256;

struct PathParts {
    std::u16string drive;     // "C:" or empty
    std::u16string folder;    // up to and including the last separator
    std::u16string name;      // file name without extension
    std::u16string extension; // from the last dot of the file name, dot included
};

// Nothing when a part would not fit its buffer.
std::optional<PathParts> SplitPath(std::u16string_view path);

// True when the path fits a path buffer (fewer than 260 units).
bool FitsPathBuffer(std::u16string_view path);

// Compares an extension with `expected` (dot included), ignoring the case of ASCII letters.
bool IsExtension(std::u16string_view extension, std::u16string_view expected);

} // namespace image
