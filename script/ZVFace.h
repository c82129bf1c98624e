// One polygon of a mesh: corner indices into the mesh's vertex list and,
// optionally, one normal index per corner; an edge mask with bit 1 for the
// first edge, 2 for the second, 4 for the third.
#pragma once

#include "script/ZVScriptObject.h"

#include <cstdint>
#include <vector>

class ZVFace : public ZVScriptObject {
public:
    ZVFace() = default;
    ZVFace(const ZVFace& other) = default;
    ZVFace& operator=(const ZVFace& other) = default;
    ~ZVFace() override = default;

    // Writes the face record; raises when normal indices are given but not one
    // per vertex index.
    void Write(ZVStream& stream) override;

    virtual void AddVertexIndex(std::uint16_t index);
    virtual void AddNormalIndex(std::uint16_t index);
    // Appends the value to both lists.
    virtual void AddIndex(std::uint16_t index);
    virtual void SetEdgeMask(std::uint8_t mask);

    const std::vector<std::uint16_t>& GetVertexIndices() const { return m_vertexIndices; }
    const std::vector<std::uint16_t>& GetNormalIndices() const { return m_normalIndices; }
    std::uint8_t GetEdgeMask() const { return m_edgeMask; }

private:
    std::vector<std::uint16_t> m_vertexIndices;
    std::vector<std::uint16_t> m_normalIndices;
    std::uint8_t m_edgeMask = 0;
};
