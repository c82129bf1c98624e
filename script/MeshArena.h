// Many triangle meshes in a few shared arrays: per mesh a small record with
// its look and the first index of its share of each array. A converted model
// holds hundreds of thousands of small meshes (one per face side); held this
// way they cost no allocation each and no object header.
//
// Geometry is appended to the last mesh only, so a mesh's share of an array
// runs from its first index to the next mesh's (or the array's end). Each
// triangle's normal indices are its vertex indices.
#pragma once

#include "script/MeshView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZVMesh;
class ZVStream;

namespace script {

class MeshArena {
public:
    // What a mesh record carries besides its geometry; the rest of the shape
    // header keeps a new mesh's defaults.
    struct Look {
        std::int16_t colorIndex = -1;
        std::int16_t textureIndex = -1;
        char modeMark = 'M';
        char alphaMark = 'N';
        char flagC = 'N';
        char flagS = 'N';
    };

    std::size_t MeshCount() const { return m_meshes.size(); }
    bool Empty() const { return m_meshes.empty(); }

    // Appends an empty mesh, with a new mesh's look or the given one; it
    // becomes the last.
    void AddMesh();
    void AddMesh(const Look& look);
    Look& LastLook() { return m_meshes.back().look; }
    const Look& GetLook(std::size_t mesh) const { return m_meshes[mesh].look; }

    // Appended to the last mesh; each returns the new element's index in that
    // mesh. There must be a mesh.
    std::uint32_t AddVertex(float x, float y, float z);
    // Stores the normal scaled to unit length, as a mesh does.
    std::uint32_t AddNormal(float x, float y, float z);
    std::uint32_t AddTexCoord(float u, float v);
    void AddTriangle(const std::uint16_t (&corners)[3], std::uint8_t edgeMask);

    std::size_t VertexCount(std::size_t mesh) const { return End(mesh, &Firsts::vertex, m_vertices.size() / 3) - m_meshes[mesh].firsts.vertex; }
    std::size_t NormalCount(std::size_t mesh) const { return End(mesh, &Firsts::normal, m_normals.size() / 3) - m_meshes[mesh].firsts.normal; }
    std::size_t TexCoordCount(std::size_t mesh) const { return End(mesh, &Firsts::texCoord, m_texCoords.size() / 2) - m_meshes[mesh].firsts.texCoord; }
    std::size_t TriangleCount(std::size_t mesh) const { return End(mesh, &Firsts::triangle, m_edgeMasks.size()) - m_meshes[mesh].firsts.triangle; }
    std::size_t TotalTriangleCount() const { return m_edgeMasks.size(); }
    MeshView View(std::size_t mesh) const;

    // Drops the meshes a part would not write (under three vertices).
    void RemoveInvalid();
    // Appends copies of `count` meshes of `from` starting at `first`.
    void Append(const MeshArena& from, std::size_t first, std::size_t count);
    // Keeps the first `count` meshes.
    void Truncate(std::size_t count);

    // Writes the mesh's record as a mesh with this look and geometry would;
    // `scratch` is a new mesh reused for the shape header. Like a mesh, a
    // textured mesh without matching texture coordinates loses its texture.
    void WriteMesh(ZVStream& stream, std::size_t mesh, ZVMesh& scratch);

private:
    struct Firsts {
        std::uint32_t vertex = 0;
        std::uint32_t normal = 0;
        std::uint32_t texCoord = 0;
        std::uint32_t triangle = 0;
    };
    struct Record {
        Firsts firsts;
        Look look;
    };

    std::size_t End(std::size_t mesh, std::uint32_t Firsts::*which, std::size_t total) const
    {
        return mesh + 1 < m_meshes.size() ? m_meshes[mesh + 1].firsts.*which : total;
    }
    Firsts Ends() const;

    std::vector<Record> m_meshes;
    std::vector<float> m_vertices;
    std::vector<float> m_normals;
    std::vector<float> m_texCoords;
    std::vector<std::uint16_t> m_corners;
    std::vector<std::uint8_t> m_edgeMasks;
};

} // namespace script
