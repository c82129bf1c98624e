/*
 * Builds a polygon mesh one element at a time and writes its record. The Add calls append
 * vertices, normals, texture coordinates and faces to a single MeshBlock. Write wraps that block
 * in a MeshView through OwnView and passes it to WriteRecord. WriteRecord writes the shared shape
 * header through ZVPrimitiveShape::Write and then the geometry. WriteRecord also accepts a view
 * over geometry held elsewhere, reusing this mesh's header and flags. Whether vertices carry
 * texture coordinates depends on m_textureIndex and m_mappingType, and WriteRecord settles this
 * before either part is written.
 */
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
    // Mapping 'D' is the only mapping under which WriteGeometry interleaves texture coordinates
    // with the vertices.
    m_mappingType = 'D';
}

void ZVMesh::Write(ZVStream& stream)
{
    WriteRecord(stream, OwnView());
}

void ZVMesh::WriteRecord(ZVStream& stream, const script::MeshView& geometry)
{
    script::WriteLevel([this] { return m_name.View(); }, [&] {
        // Texture coordinates that do not pair with the vertices cannot be
        // written: the mesh goes out untextured.
        if (m_textureIndex >= 0 && m_mappingType == 'D' && geometry.texCoordCount != geometry.vertexCount) {
            // The index is reset before the header is written, so the header's texture index and
            // the geometry layout agree. For example, 4 vertices with 3 texture coordinates write
            // index -1 followed by 12 plain floats. The reset stays in place after Write returns.
            m_textureIndex = -1;
        }
        ZVPrimitiveShape::Write(stream);
        // Geometry is nearly all of a file: on the file stream itself the
        // primitive writes are called directly.
        if (typeid(stream) == typeid(ZVFileStream)) {
            WriteGeometry(static_cast<ZVFileStream&>(stream), geometry);
        } else {
            WriteGeometry(stream, geometry);
        }
    });
}

script::MeshView ZVMesh::OwnView() const
{
    script::MeshView view;
    view.vertices = m_geometry.Vertices();
    view.vertexCount = GetVertexCount();
    view.normals = m_geometry.Normals();
    view.normalCount = GetNormalCount();
    view.texCoords = m_geometry.TexCoords();
    view.texCoordCount = GetTexCoordCount();
    // corners and edgeMasks keep their defaults; because faceBlock is set, WriteGeometry reads
    // faces from the block instead.
    view.faceBlock = &m_geometry;
    view.faceCount = GetFaceCount();
    return view;
}

void ZVMesh::Reserve(std::size_t vertices, bool texCoords, std::size_t faces, std::size_t faceIndices)
{
    using script::MeshBlock;
    MeshBlock::Sizes capacities{};
    // Capacities are requested only for groups that are still empty. For example, a mesh with
    // vertices but no faces gets only its face and index capacities set, and the rest stay 0.
    // Normals are sized like vertices.
    if (GetVertexCount() == 0) {
        capacities[MeshBlock::kVertices] = vertices;
        capacities[MeshBlock::kNormals] = vertices;
        capacities[MeshBlock::kTexCoords] = texCoords ? vertices : 0;
    }
    if (GetFaceCount() == 0) {
        capacities[MeshBlock::kFaces] = faces;
        capacities[MeshBlock::kIndices] = faceIndices;
    }
    m_geometry.Reserve(capacities);
}

template <class Stream>
void ZVMesh::WriteGeometry(Stream& stream, const script::MeshView& geometry)
{
    const std::size_t vertexCount = geometry.vertexCount;
    // More than 32000 vertices raises before any geometry is written, which keeps the count within
    // the uint16 written next.
    if (vertexCount > kMaxVertices) {
        script::Raise(script::msg::kVertexCountOutOfRange);
    }
    stream.WriteUInt16(static_cast<std::uint16_t>(vertexCount));
    if (m_textureIndex >= 0 && m_mappingType == 'D') {
        // Each vertex carries its texture coordinate.
        const float* xyz = geometry.vertices;
        const float* uv = geometry.texCoords;
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const float values[5] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], uv[2 * i], uv[2 * i + 1]};
            script::WriteFloatRun(stream, values, 5);
        }
    } else {
        script::WriteFloatRun(stream, geometry.vertices, 3 * vertexCount);
    }
    stream.WriteUInt16(script::CheckedCount(geometry.normalCount));
    script::WriteFloatRun(stream, geometry.normals, 3 * geometry.normalCount);
    const std::size_t faceCount = geometry.faceCount;
    stream.WriteUInt16(script::CheckedCount(faceCount));
    // Views from OwnView carry a face block. Otherwise each face is a triangle of three corner
    // indices, used as both vertex and normal indices, with edge mask edgeMasks[i].
    if (geometry.faceBlock) {
        for (std::size_t i = 0; i < faceCount; ++i) {
            const script::FaceTable::Face face = script::FaceTable::Get(*geometry.faceBlock, i);
            script::WriteFaceRecord(stream, face.vertexIndices, face.normalIndices, face.edgeMask);
        }
    } else {
        for (std::size_t i = 0; i < faceCount; ++i) {
            const std::span<const std::uint16_t> corners(geometry.corners + 3 * i, 3);
            script::WriteFaceRecord(stream, corners, corners, geometry.edgeMasks[i]);
        }
    }
    // The flags are written as their character codes: 'C' or 'N', then 'S' or 'N'.
    stream.WriteInt8(m_flagC);
    stream.WriteInt8(m_flagS);
}

bool ZVMesh::IsValid() const
{
    // Only the vertex count is checked; faces and normals play no part.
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
    // Append returns the new element's index. The pointer is fetched only afterwards because
    // appending can move the block.
    const std::size_t index = m_geometry.Append(script::MeshBlock::kVertices, 1);
    float* xyz = m_geometry.Vertices() + 3 * index;
    xyz[0] = x;
    xyz[1] = y;
    xyz[2] = z;
    return static_cast<std::uint32_t>(index);
}

std::uint32_t ZVMesh::AddNormal(float x, float y, float z)
{
    ZVCoord normal(x, y, z);
    normal.Normalize();
    const std::size_t index = m_geometry.Append(script::MeshBlock::kNormals, 1);
    float* xyz = m_geometry.Normals() + 3 * index;
    xyz[0] = normal.x;
    xyz[1] = normal.y;
    xyz[2] = normal.z;
    return static_cast<std::uint32_t>(index);
}

std::uint32_t ZVMesh::AddTexCoord(float u, float v)
{
    const std::size_t index = m_geometry.Append(script::MeshBlock::kTexCoords, 1);
    float* uv = m_geometry.TexCoords() + 2 * index;
    uv[0] = u;
    uv[1] = v;
    return static_cast<std::uint32_t>(index);
}

void ZVMesh::AddFaceIndices(std::uint16_t count, const std::uint16_t* vertexIndices,
                            const std::uint16_t* normalIndices)
{
    // When count is 0, a null vertexIndices gets through, and an empty face is added.
    if (!vertexIndices && count > 0) {
        return;
    }
    std::span<const std::uint16_t> normals;
    if (normalIndices) {
        normals = std::span<const std::uint16_t>(normalIndices, count);
    }
    // Faces added here always have edge mask 0. A null normalIndices gives an empty normal span.
    script::FaceTable::Add(m_geometry, std::span<const std::uint16_t>(vertexIndices, count), normals, 0);
}

void ZVMesh::AddFace(const ZVFace& face)
{
    script::FaceTable::Add(m_geometry, face.GetVertexIndices(), face.GetNormalIndices(), face.GetEdgeMask());
}

void ZVMesh::Clear()
{
    m_geometry.Clear();
}

void ZVMesh::SetFlagC(int on)
{
    // Any nonzero argument counts as on.
    m_flagC = on ? 'C' : 'N';
}

void ZVMesh::SetFlagS(int on)
{
    m_flagS = on ? 'S' : 'N';
}
