// The opening of a .skp file: the "SketchUp Model" string, the version string
// and which container follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sk::skp {

enum class SkpContainer { Legacy, Modern };

struct SkpHeader {
    std::string version;  // as stored, e.g. "{20.1.235}"
    int major = 0;        // 0 when the version string does not parse
    SkpContainer container = SkpContainer::Legacy;
    std::size_t body = 0;  // legacy: the object archive; modern: the ZIP archive
};

// Throws SkpError when the opening is not a .skp header.
SkpHeader ReadSkpHeader(const std::uint8_t* data, std::size_t size);

// "SketchUp 2020", "SketchUp 6"; the year form for versions 13 and later.
std::string ProductName(int major);

} // namespace sk::skp
