// The geometry of one mesh record as pointers into whoever holds it: a mesh's
// own block, or a stretch of a mesh arena.
#pragma once

#include "script/MeshBlock.h"

#include <cstddef>
#include <cstdint>

namespace script {

struct MeshView {
    const float* vertices = nullptr; // x, y, z each
    std::size_t vertexCount = 0;
    const float* normals = nullptr; // x, y, z each
    std::size_t normalCount = 0;
    const float* texCoords = nullptr; // u, v each
    std::size_t texCoordCount = 0;
    // Faces either from a block's face table, or triangles whose normal
    // indices are their vertex indices (three corners and a mask each).
    const MeshBlock* faceBlock = nullptr;
    const std::uint16_t* corners = nullptr;
    const std::uint8_t* edgeMasks = nullptr;
    std::size_t faceCount = 0;
};

} // namespace script
