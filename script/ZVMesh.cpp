#include "script/ZVMesh.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVFileStream.h"
#include "script/ZVStream.h"

#include <typeinfo>

ZVMesh::ZVMesh()
{
    m_kind.Assign("POLY");
    m_name.Assign(script::msg::kPolygonPatch);
    m_mappingType = 'D';
}

void ZVMesh::Write(ZVStream& stream)
{
    script::WriteLevel([this] { return m_name.View(); }, [&] {
        // Texture coordinates that do not pair with the vertices cannot be
        // written: the mesh goes out untextured.
        if (m_textureIndex >= 0 && m_mappingType == 'D' && GetTexCoordCount() != GetVertexCount()) {
            m_textureIndex = -1;
        }
        ZVPrimitiveShape::Write(stream);
        // Geometry is nearly all of a file: on the file stream itself the
        // primitive writes are called directly.
        if (typeid(stream) == typeid(ZVFileStream)) {
            WriteGeometry(static_cast<ZVFileStream&>(stream));
        } else {
            WriteGeometry(stream);
        }
    });
}

void ZVMesh::Reserve(std::size_t vertices, bool texCoords, std::size_t faces, std::size_t faceIndices)
{
    if (m_vertices.empty()) {
        m_vertices.reserve(3 * vertices);
        m_normals.reserve(3 * vertices);
        if (texCoords) {
            m_texCoords.reserve(2 * vertices);
        }
    }
    if (m_faces.Size() == 0) {
        m_faces.Reserve(faces, faceIndices);
    }
}

template <class Stream>
void ZVMesh::WriteGeometry(Stream& stream)
{
    const std::size_t vertexCount = GetVertexCount();
    if (vertexCount > kMaxVertices) {
        script::Raise(script::msg::kVertexCountOutOfRange);
    }
    stream.WriteUInt16(static_cast<std::uint16_t>(vertexCount));
    if (m_textureIndex >= 0 && m_mappingType == 'D') {
        // Each vertex carries its texture coordinate.
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const float values[5] = {m_vertices[3 * i], m_vertices[3 * i + 1], m_vertices[3 * i + 2],
                                     m_texCoords[2 * i], m_texCoords[2 * i + 1]};
            script::WriteFloatRun(stream, values, 5);
        }
    } else {
        script::WriteFloatRun(stream, m_vertices.data(), m_vertices.size());
    }
    stream.WriteUInt16(script::CheckedCount(GetNormalCount()));
    script::WriteFloatRun(stream, m_normals.data(), m_normals.size());
    stream.WriteUInt16(script::CheckedCount(m_faces.Size()));
    for (std::size_t i = 0; i < m_faces.Size(); ++i) {
        const script::FaceTable::Face face = m_faces.Get(i);
        script::WriteFaceRecord(stream, face.vertexIndices, face.normalIndices, face.edgeMask);
    }
    stream.WriteInt8(m_flagC);
    stream.WriteInt8(m_flagS);
}

bool ZVMesh::IsValid() const
{
    return GetVertexCount() >= 3;
}

void ZVMesh::AddPartialWrap(const ZVPartialWrap& /*wrap*/)
{
}

ZVMesh* ZVMesh::Clone() const
{
    return new ZVMesh(*this);
}

std::uint32_t ZVMesh::AddVertex(float x, float y, float z)
{
    m_vertices.insert(m_vertices.end(), {x, y, z});
    return static_cast<std::uint32_t>(GetVertexCount() - 1);
}

std::uint32_t ZVMesh::AddNormal(float x, float y, float z)
{
    ZVCoord normal(x, y, z);
    normal.Normalize();
    m_normals.insert(m_normals.end(), {normal.x, normal.y, normal.z});
    return static_cast<std::uint32_t>(GetNormalCount() - 1);
}

std::uint32_t ZVMesh::AddTexCoord(float u, float v)
{
    m_texCoords.insert(m_texCoords.end(), {u, v});
    return static_cast<std::uint32_t>(GetTexCoordCount() - 1);
}

void ZVMesh::AddFaceIndices(std::uint16_t count, const std::uint16_t* vertexIndices,
                            const std::uint16_t* normalIndices)
{
    if (!vertexIndices && count > 0) {
        return;
    }
    std::span<const std::uint16_t> normals;
    if (normalIndices) {
        normals = std::span<const std::uint16_t>(normalIndices, count);
    }
    m_faces.Add(std::span<const std::uint16_t>(vertexIndices, count), normals, 0);
}

void ZVMesh::AddFace(const ZVFace& face)
{
    m_faces.Add(face.GetVertexIndices(), face.GetNormalIndices(), face.GetEdgeMask());
}

void ZVMesh::Clear()
{
    m_vertices.clear();
    m_normals.clear();
    m_texCoords.clear();
    m_faces.Clear();
}

void ZVMesh::SetFlagC(int on)
{
    m_flagC = on ? 'C' : 'N';
}

void ZVMesh::SetFlagS(int on)
{
    m_flagS = on ? 'S' : 'N';
}
