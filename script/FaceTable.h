// The faces of a mesh, kept in the mesh's block: per face its first index in
// the index pool, its vertex count (32 bits each) and its edge mask, 9 bytes
// and no allocation per face. A
// face's normal indices follow its vertex indices; their count is what is left
// before the next face's first index.
#pragma once

#include "script/MeshBlock.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace script {

class FaceTable {
public:
    struct Face {
        std::span<const std::uint16_t> vertexIndices;
        std::span<const std::uint16_t> normalIndices;
        std::uint8_t edgeMask = 0;
    };

    // Appends the face; throws std::length_error for an index pool past 32
    // bits, leaving the block as it was. A face with more indices than a face
    // record carries is kept: writing it raises the script error.
    static void Add(MeshBlock& block, std::span<const std::uint16_t> vertexIndices,
                    std::span<const std::uint16_t> normalIndices, std::uint8_t edgeMask);
    static Face Get(const MeshBlock& block, std::size_t index)
    {
        const std::uint32_t* firsts = block.FaceFirsts();
        const std::size_t first = firsts[index];
        const std::size_t end = index + 1 < block.Count(MeshBlock::kFaces) ? firsts[index + 1]
                                                                           : block.Count(MeshBlock::kIndices);
        const std::size_t vertexCount = block.FaceVertexCounts()[index];
        const std::uint16_t* indices = block.Indices() + first;
        return {{indices, vertexCount}, {indices + vertexCount, end - first - vertexCount}, block.FaceMasks()[index]};
    }
};

} // namespace script
