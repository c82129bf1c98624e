// Mesh storage counts and positions in 32 bits: past that a mesh (or an arena
// of meshes) is refused with std::length_error, never wrapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace script {

inline std::uint32_t CheckedMeshCount(std::size_t n)
{
    if (n > UINT32_MAX) {
        throw std::length_error("mesh too large");
    }
    return static_cast<std::uint32_t>(n);
}

} // namespace script
