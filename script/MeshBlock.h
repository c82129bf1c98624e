// The geometry of one mesh in a single heap block. A converted model holds
// hundreds of thousands of small meshes, so each costs one allocation (not one
// per array) and keeps its counts inside the block, not in the object.
//
// The block starts with each section's count and capacity, then the sections
// from the widest element down (floats, 32-, 16- and 8-bit integers), so every
// section is aligned without padding. An empty block allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace script {

class MeshBlock {
public:
    // Counted in elements: a vertex or normal is three floats, a texture
    // coordinate two; a face is its first index, vertex count and edge mask.
    enum Section { kVertices, kNormals, kTexCoords, kFaces, kIndices, kSectionCount };
    using Sizes = std::array<std::size_t, kSectionCount>;

    MeshBlock() = default;
    // A copy holds exactly the other's elements, with no spare room.
    MeshBlock(const MeshBlock& other);
    MeshBlock(MeshBlock&& other) noexcept : m_head(std::exchange(other.m_head, nullptr)) {}
    MeshBlock& operator=(const MeshBlock& other);
    MeshBlock& operator=(MeshBlock&& other) noexcept;
    ~MeshBlock() { Release(); }

    std::size_t Count(Section s) const { return m_head ? m_head->count[s] : 0; }
    std::size_t Capacity(Section s) const { return m_head ? m_head->capacity[s] : 0; }

    // Room for `extra` more elements in each section. The block is laid out
    // again only when a section is full, which then doubles; throws
    // std::length_error past 32-bit counts.
    void MakeRoom(const Sizes& extra);
    // Raises each capacity to at least the given one, in one step.
    void Reserve(const Sizes& capacities);
    // Counts `n` more elements (their values unset), making room as needed;
    // returns the index of the first.
    std::size_t Append(Section s, std::size_t n)
    {
        if (!m_head || m_head->capacity[s] - m_head->count[s] < n) {
            Sizes extra{};
            extra[s] = n;
            MakeRoom(extra);
            if (!m_head) {
                return 0;
            }
        }
        const std::uint32_t first = m_head->count[s];
        m_head->count[s] = static_cast<std::uint32_t>(first + n);
        return first;
    }
    // Counts to zero; the room stays for reuse.
    void Clear();

    const float* Vertices() const { return Data<float>(kVertexPart); }
    float* Vertices() { return const_cast<float*>(std::as_const(*this).Vertices()); }
    const float* Normals() const { return Data<float>(kNormalPart); }
    float* Normals() { return const_cast<float*>(std::as_const(*this).Normals()); }
    const float* TexCoords() const { return Data<float>(kTexCoordPart); }
    float* TexCoords() { return const_cast<float*>(std::as_const(*this).TexCoords()); }
    const std::uint32_t* FaceFirsts() const { return Data<std::uint32_t>(kFaceFirstPart); }
    std::uint32_t* FaceFirsts() { return const_cast<std::uint32_t*>(std::as_const(*this).FaceFirsts()); }
    const std::uint32_t* FaceVertexCounts() const { return Data<std::uint32_t>(kFaceCountPart); }
    std::uint32_t* FaceVertexCounts()
    {
        return const_cast<std::uint32_t*>(std::as_const(*this).FaceVertexCounts());
    }
    const std::uint16_t* Indices() const { return Data<std::uint16_t>(kIndexPart); }
    std::uint16_t* Indices() { return const_cast<std::uint16_t*>(std::as_const(*this).Indices()); }
    const std::uint8_t* FaceMasks() const { return Data<std::uint8_t>(kFaceMaskPart); }
    std::uint8_t* FaceMasks() { return const_cast<std::uint8_t*>(std::as_const(*this).FaceMasks()); }

private:
    using Capacities = std::array<std::uint32_t, kSectionCount>;

    struct Header {
        Capacities count;
        Capacities capacity;
    };

    // The arrays of the block in their order; a face has three.
    enum Part { kVertexPart, kNormalPart, kTexCoordPart, kFaceFirstPart, kFaceCountPart, kIndexPart, kFaceMaskPart,
                kPartCount };
    struct PartLayout {
        Section section;
        std::size_t elementBytes;
    };
    static constexpr PartLayout kParts[kPartCount] = {{kVertices, 3 * sizeof(float)},
                                                      {kNormals, 3 * sizeof(float)},
                                                      {kTexCoords, 2 * sizeof(float)},
                                                      {kFaces, sizeof(std::uint32_t)},
                                                      {kFaces, sizeof(std::uint32_t)},
                                                      {kIndices, sizeof(std::uint16_t)},
                                                      {kFaces, sizeof(std::uint8_t)}};

    static std::size_t Offset(const Capacities& capacity, int part)
    {
        std::size_t offset = sizeof(Header);
        for (int i = 0; i < part; ++i) {
            offset += kParts[i].elementBytes * capacity[kParts[i].section];
        }
        return offset;
    }

    template <class T>
    const T* Data(Part part) const
    {
        if (!m_head) {
            return nullptr;
        }
        return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(m_head) +
                                          Offset(m_head->capacity, part));
    }

    // A new block with the given capacities holding this block's elements;
    // null when every capacity is zero.
    Header* LaidOut(const Capacities& capacity) const;
    void Adopt(Header* head);
    void Release();

    Header* m_head = nullptr;
};

} // namespace script
