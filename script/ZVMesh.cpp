#include "script/ZVMesh.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/WriteHelpers.h"
#include "script/ZVStream.h"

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
        if (m_textureIndex >= 0 && m_mappingType == 'D' && m_texCoords.size() != m_vertices.size()) {
            m_textureIndex = -1;
        }
        ZVPrimitiveShape::Write(stream);
        WriteGeometry(stream);
    });
}

void ZVMesh::WriteGeometry(ZVStream& stream)
{
    if (m_vertices.size() > kMaxVertices) {
        script::Raise(script::msg::kVertexCountOutOfRange);
    }
    const bool uv = m_textureIndex >= 0 && m_mappingType == 'D';
    stream.WriteUInt16(static_cast<std::uint16_t>(m_vertices.size()));
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        const ZVCoord& v = m_vertices[i];
        stream.WriteFloat(v.x);
        stream.WriteFloat(v.y);
        stream.WriteFloat(v.z);
        if (uv) {
            stream.WriteFloat(m_texCoords[i].x);
            stream.WriteFloat(m_texCoords[i].y);
        }
    }
    stream.WriteUInt16(script::CheckedCount(m_normals.size()));
    for (const ZVCoord& n : m_normals) {
        stream.WriteFloat(n.x);
        stream.WriteFloat(n.y);
        stream.WriteFloat(n.z);
    }
    stream.WriteUInt16(script::CheckedCount(m_faces.size()));
    for (ZVFace& face : m_faces) {
        face.Write(stream);
    }
    stream.WriteInt8(m_flagC);
    stream.WriteInt8(m_flagS);
}

bool ZVMesh::IsValid() const
{
    return m_vertices.size() >= 3;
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
    m_vertices.emplace_back(x, y, z);
    return static_cast<std::uint32_t>(m_vertices.size() - 1);
}

std::uint32_t ZVMesh::AddNormal(float x, float y, float z)
{
    ZVCoord normal(x, y, z);
    normal.Normalize();
    m_normals.push_back(normal);
    return static_cast<std::uint32_t>(m_normals.size() - 1);
}

std::uint32_t ZVMesh::AddTexCoord(float u, float v)
{
    m_texCoords.emplace_back(u, v, 0.0f);
    return static_cast<std::uint32_t>(m_texCoords.size() - 1);
}

void ZVMesh::AddFaceIndices(std::uint16_t count, const std::uint16_t* vertexIndices,
                            const std::uint16_t* normalIndices)
{
    if (!vertexIndices && count > 0) {
        return;
    }
    ZVFace face;
    for (std::uint16_t i = 0; i < count; ++i) {
        face.AddVertexIndex(vertexIndices[i]);
    }
    if (normalIndices) {
        for (std::uint16_t i = 0; i < count; ++i) {
            face.AddNormalIndex(normalIndices[i]);
        }
    }
    AddFace(face);
}

void ZVMesh::AddFace(const ZVFace& face)
{
    m_faces.push_back(face);
}

void ZVMesh::Clear()
{
    m_vertices.clear();
    m_normals.clear();
    m_texCoords.clear();
    m_faces.clear();
}

void ZVMesh::SetFlagC(int on)
{
    m_flagC = on ? 'C' : 'N';
}

void ZVMesh::SetFlagS(int on)
{
    m_flagS = on ? 'S' : 'N';
}
