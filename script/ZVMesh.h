// The polygon mesh, kind "POLY": vertices, unit normals, texture coordinates
// and faces. Valid (written by its part) with at least three vertices.
#pragma once

#include "script/ZVFace.h"
#include "script/ZVPrimitiveShape.h"

#include <cstdint>
#include <vector>

class ZVMesh : public ZVPrimitiveShape {
public:
    // Vertices a mesh record can carry.
    static constexpr std::size_t kMaxVertices = 32000;

    ZVMesh();
    ZVMesh(const ZVMesh& other) = default;
    ZVMesh& operator=(const ZVMesh& other) = default;
    ~ZVMesh() override = default;

    // Writes the mesh record. A textured mesh whose texture coordinates do not
    // match its vertices loses its texture index for good first.
    void Write(ZVStream& stream) override;
    bool IsValid() const override;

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
    virtual void SetFlagC(int on);
    virtual void SetFlagS(int on);

    const std::vector<ZVCoord>& GetVertices() const { return m_vertices; }
    const std::vector<ZVCoord>& GetNormals() const { return m_normals; }
    const std::vector<ZVCoord>& GetTexCoords() const { return m_texCoords; }
    std::size_t GetFaceCount() const { return m_faces.size(); }
    const ZVFace& GetFace(std::size_t index) const { return m_faces[index]; }
    char GetFlagC() const { return m_flagC; }
    char GetFlagS() const { return m_flagS; }

private:
    void WriteGeometry(ZVStream& stream);

    std::vector<ZVCoord> m_vertices;
    std::vector<ZVCoord> m_normals;
    std::vector<ZVCoord> m_texCoords;
    std::vector<ZVFace> m_faces;
    char m_flagC = 'N';
    char m_flagS = 'N';
};
