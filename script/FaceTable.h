// The faces of a mesh in two flat arrays: one entry per face and one pool of
// indices. A million triangles take about 28 MB and no allocation per face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace script {

class FaceTable {
public:
    struct Face {
        std::span<const std::uint16_t> vertexIndices;
        std::span<const std::uint16_t> normalIndices;
        std::uint8_t edgeMask = 0;
    };

    void Add(std::span<const std::uint16_t> vertexIndices, std::span<const std::uint16_t> normalIndices,
             std::uint8_t edgeMask);
    std::size_t Size() const { return m_entries.size(); }
    Face Get(std::size_t index) const
    {
        const Entry& e = m_entries[index];
        const std::uint16_t* first = m_indices.data() + e.first;
        return {{first, e.vertexCount}, {first + e.vertexCount, e.normalCount}, e.edgeMask};
    }
    void Clear();
    // Room for `faces` more faces with `indices` more indices in all.
    void Reserve(std::size_t faces, std::size_t indices);

private:
    struct Entry {
        std::uint32_t first;
        std::uint32_t vertexCount;
        std::uint32_t normalCount;
        std::uint8_t edgeMask;
    };

    std::vector<Entry> m_entries;
    std::vector<std::uint16_t> m_indices;
};

} // namespace script
