#include "script/ZVFace.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

void ZVFace::Write(ZVStream& stream)
{
    const std::uint16_t n = script::CheckedCount(m_vertexIndices.size());
    stream.WriteUInt16(n);
    const std::size_t m = m_normalIndices.size();
    if (m != 0 && m != n) {
        script::Raise(script::msg::kNormalCountMismatch);
    }
    for (std::uint16_t index : m_vertexIndices) {
        stream.WriteUInt16(index);
    }
    for (std::uint16_t index : m_normalIndices) {
        stream.WriteUInt16(index);
    }
    stream.WriteUInt8(m_edgeMask);
}

void ZVFace::AddVertexIndex(std::uint16_t index)
{
    m_vertexIndices.push_back(index);
}

void ZVFace::AddNormalIndex(std::uint16_t index)
{
    m_normalIndices.push_back(index);
}

void ZVFace::AddIndex(std::uint16_t index)
{
    m_vertexIndices.push_back(index);
    m_normalIndices.push_back(index);
}

void ZVFace::SetEdgeMask(std::uint8_t mask)
{
    m_edgeMask = mask;
}
