/*
 * Collects a face's vertex indices, normal indices and edge mask, and passes them to the shared
 * face-record writer, which checks both counts.
 */
#include "script/ZVFace.h"

#include "script/ZVStream.h"

void ZVFace::Write(ZVStream& stream)
{
    script::WriteFaceRecord(stream, m_vertexIndices.View(), m_normalIndices.View(), m_edgeMask);
}

void ZVFace::AddVertexIndex(std::uint16_t index)
{
    m_vertexIndices.push_back(index);
}

void ZVFace::AddNormalIndex(std::uint16_t index)
{
    m_normalIndices.push_back(index);
}

// Appending to both lists keeps them the same length, for a corner whose normal has the same index
// as its vertex.
void ZVFace::AddIndex(std::uint16_t index)
{
    m_vertexIndices.push_back(index);
    m_normalIndices.push_back(index);
}

void ZVFace::SetEdgeMask(std::uint8_t mask)
{
    m_edgeMask = mask;
}
