// One polygon of a mesh: corner indices into the mesh's vertex list and,
// optionally, one normal index per corner; an edge mask with bit 1 for the
// first edge, 2 for the second, 4 for the third.
#pragma once

#include "script/EncodingStream.h"
#include "script/ErrorChain.h"
#include "script/IndexList.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVScriptObject.h"

#include <cstdint>
#include <span>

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

    std::span<const std::uint16_t> GetVertexIndices() const { return m_vertexIndices.View(); }
    std::span<const std::uint16_t> GetNormalIndices() const { return m_normalIndices.View(); }
    std::uint8_t GetEdgeMask() const { return m_edgeMask; }

private:
    script::IndexList m_vertexIndices;
    script::IndexList m_normalIndices;
    std::uint8_t m_edgeMask = 0;
};

namespace script {

// The face record: vertex count, vertex indices, normal indices (none, or one
// per vertex index), edge mask. No tag and no name.
template <class Stream>
void WriteFaceRecord(Stream& stream, std::span<const std::uint16_t> vertexIndices,
                     std::span<const std::uint16_t> normalIndices, std::uint8_t edgeMask)
{
    const std::uint16_t n = CheckedCount(vertexIndices.size());
    stream.WriteUInt16(n);
    if (!normalIndices.empty() && normalIndices.size() != n) {
        Raise(msg::kNormalCountMismatch);
    }
    WriteUInt16Run(stream, vertexIndices.data(), n);
    WriteUInt16Run(stream, normalIndices.data(), normalIndices.size());
    stream.WriteUInt8(edgeMask);
}

} // namespace script
