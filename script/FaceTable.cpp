/*
 * Stores a face in a MeshBlock as three per-face entries plus a run of indices, vertex indices
 * first and the normal indices right after them.
 */
#include "script/FaceTable.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace script {

void FaceTable::Add(MeshBlock& block, std::span<const std::uint16_t> vertexIndices,
                    std::span<const std::uint16_t> normalIndices, std::uint8_t edgeMask)
{
    if (vertexIndices.size() > UINT32_MAX || normalIndices.size() > UINT32_MAX) {
        throw std::length_error("face too large");
    }
    // Room for both sections is made in one step before either Append, so neither Append lays the
    // block out again and a throw leaves no half-added face.
    MeshBlock::Sizes extra{};
    extra[MeshBlock::kFaces] = 1;
    extra[MeshBlock::kIndices] = vertexIndices.size() + normalIndices.size();
    block.MakeRoom(extra);
    const std::size_t face = block.Append(MeshBlock::kFaces, 1);
    const std::size_t first = block.Append(MeshBlock::kIndices, extra[MeshBlock::kIndices]);
    block.FaceFirsts()[face] = static_cast<std::uint32_t>(first);
    block.FaceVertexCounts()[face] = static_cast<std::uint32_t>(vertexIndices.size());
    block.FaceMasks()[face] = edgeMask;
    std::uint16_t* out = std::copy(vertexIndices.begin(), vertexIndices.end(), block.Indices() + first);
    std::copy(normalIndices.begin(), normalIndices.end(), out);
}

} // namespace script
