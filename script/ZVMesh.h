// The polygon mesh, kind "POLY": vertices, unit normals, texture coordinates
// and faces. Valid (written by its part) with at least three vertices.
//
// The geometry is kept close to its size in the file, since a converted model
// can hold millions of triangles: coordinates as packed floats, faces as their
// indices and edge mask (a face's name, never written, is not kept), all in
// one heap block per mesh.
#pragma once

#include "script/FaceTable.h"
#include "script/MeshBlock.h"
#include "script/MeshView.h"
#include "script/ZVFace.h"
#include "script/ZVPrimitiveShape.h"

#include <cstdint>

class ZVMesh : public ZVPrimitiveShape {
public:
    // Vertices a mesh record can carry.
    static constexpr std::size_t kMaxVertices = 32000;

    ZVMesh();
    ZVMesh(const ZVMesh& other) = default;
    ZVMesh& operator=(const ZVMesh& other) = default;
    // Takes the geometry, leaving the source's empty; the shape header is copied.
    ZVMesh(ZVMesh&& other) = default;
    ZVMesh& operator=(ZVMesh&& other) = default;
    ~ZVMesh() override = default;

    // Writes the mesh record. A textured mesh whose texture coordinates do not
    // match its vertices loses its texture index for good first.
    void Write(ZVStream& stream) override;
    bool IsValid() const override;
    // Writes the record of a mesh with this one's header and flags but the
    // given geometry (Write passes its own).
    void WriteRecord(ZVStream& stream, const script::MeshView& geometry);

    // A mesh never holds partial wraps.
    void AddPartialWrap(const ZVPartialWrap& wrap) override;
    ZVMesh* Clone() const override;

    virtual std::uint32_t AddVertex(float x, float y, float z);
    // Stores the normal scaled to unit length.
    virtual std::uint32_t AddNormal(float x, float y, float z);
    virtual std::uint32_t AddTexCoord(float u, float v);
    // normalIndices may be null; a null vertexIndices with count > 0 is ignored.
    virtual void AddFaceIndices(std::uint16_t count, const std::uint16_t* vertexIndices,
                                const std::uint16_t* normalIndices);
    // Appends a copy of the face.
    virtual void AddFace(const ZVFace& face);
    // Empties the geometry; kind, name, transform, indices and flags stay.
    virtual void Clear();
    // Sizes an empty mesh's storage exactly for what is about to be added,
    // so that growing by doubling leaves no slack; a mesh that already holds
    // geometry keeps its own growth.
    void Reserve(std::size_t vertices, bool texCoords, std::size_t faces, std::size_t faceIndices);
    virtual void SetFlagC(int on);
    virtual void SetFlagS(int on);

    std::size_t GetVertexCount() const { return m_geometry.Count(script::MeshBlock::kVertices); }
    ZVCoord GetVertex(std::size_t index) const { return Triple(m_geometry.Vertices(), index); }
    std::size_t GetNormalCount() const { return m_geometry.Count(script::MeshBlock::kNormals); }
    ZVCoord GetNormal(std::size_t index) const { return Triple(m_geometry.Normals(), index); }
    std::size_t GetTexCoordCount() const { return m_geometry.Count(script::MeshBlock::kTexCoords); }
    // (u, v, 0)
    ZVCoord GetTexCoord(std::size_t index) const
    {
        const float* uv = m_geometry.TexCoords() + 2 * index;
        return ZVCoord(uv[0], uv[1], 0.0f);
    }
    std::size_t GetFaceCount() const { return m_geometry.Count(script::MeshBlock::kFaces); }
    script::FaceTable::Face GetFace(std::size_t index) const { return script::FaceTable::Get(m_geometry, index); }
    char GetFlagC() const { return m_flagC; }
    char GetFlagS() const { return m_flagS; }

private:
    template <class Stream>
    void WriteGeometry(Stream& stream, const script::MeshView& geometry);
    script::MeshView OwnView() const;

    static ZVCoord Triple(const float* values, std::size_t index)
    {
        return ZVCoord(values[3 * index], values[3 * index + 1], values[3 * index + 2]);
    }

    // Vertices (x, y, z), unit normals (x, y, z), texture coordinates (u, v)
    // and faces.
    script::MeshBlock m_geometry;
    char m_flagC = 'N';
    char m_flagS = 'N';
};
