/*
 * Keeps many meshes in shared arrays, each mesh a record of start indices plus its look. AddMesh
 * sets a mesh's starts at the arrays' current ends, so geometry added afterwards belongs to it,
 * and counts and views come from the gap to the next record's starts. RemoveInvalid, Append and
 * Truncate cut or rebuild the arrays while keeping those starts consistent, and WriteMesh hands a
 * mesh's look and view to a ZVMesh.
 */
#include "script/MeshArena.h"

#include "script/CheckedMeshCount.h"
#include "script/ZVCoord.h"
#include "script/ZVMesh.h"


namespace script {

namespace {

template <class T>
void AppendRange(std::vector<T>& to, const std::vector<T>& from, std::size_t first, std::size_t end)
{
    to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(first),
              from.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace

MeshArena::Firsts MeshArena::Ends() const
{
    // These are element counts, not float counts: six vertex floats make two vertices, and
    // triangles are counted by edge masks, one per triangle.
    return {CheckedMeshCount(m_vertices.size() / 3), CheckedMeshCount(m_normals.size() / 3),
            CheckedMeshCount(m_texCoords.size() / 2), CheckedMeshCount(m_edgeMasks.size())};
}

void MeshArena::AddMesh()
{
    AddMesh(Look{});
}

void MeshArena::AddMesh(const Look& look)
{
    m_meshes.push_back({Ends(), look});
}

std::uint32_t MeshArena::AddVertex(float x, float y, float z)
{
    // The index is relative to the last mesh: with ten vertices stored and that mesh starting at
    // vertex 7, the new vertex gets index 3.
    const std::size_t index = m_vertices.size() / 3 - m_meshes.back().firsts.vertex;
    m_vertices.insert(m_vertices.end(), {x, y, z});
    return static_cast<std::uint32_t>(index);
}

std::uint32_t MeshArena::AddNormal(float x, float y, float z)
{
    ZVCoord normal(x, y, z);
    normal.Normalize();
    const std::size_t index = m_normals.size() / 3 - m_meshes.back().firsts.normal;
    m_normals.insert(m_normals.end(), {normal.x, normal.y, normal.z});
    return static_cast<std::uint32_t>(index);
}

std::uint32_t MeshArena::AddTexCoord(float u, float v)
{
    const std::size_t index = m_texCoords.size() / 2 - m_meshes.back().firsts.texCoord;
    m_texCoords.insert(m_texCoords.end(), {u, v});
    return static_cast<std::uint32_t>(index);
}

void MeshArena::AddTriangle(const std::uint16_t (&corners)[3], std::uint8_t edgeMask)
{
    // Corners are taken as indices within the last mesh, matching what AddVertex returns.
    m_corners.insert(m_corners.end(), {corners[0], corners[1], corners[2]});
    m_edgeMasks.push_back(edgeMask);
}

MeshView MeshArena::View(std::size_t mesh) const
{
    const Firsts& f = m_meshes[mesh].firsts;
    MeshView view;
    view.vertices = m_vertices.data() + 3 * std::size_t{f.vertex};
    view.vertexCount = VertexCount(mesh);
    view.normals = m_normals.data() + 3 * std::size_t{f.normal};
    view.normalCount = NormalCount(mesh);
    view.texCoords = m_texCoords.data() + 2 * std::size_t{f.texCoord};
    view.texCoordCount = TexCoordCount(mesh);
    // Every pointer is offset by the mesh's starts, so corner indices read against these vertex
    // and normal pointers address the mesh's own elements.
    view.corners = m_corners.data() + 3 * std::size_t{f.triangle};
    view.edgeMasks = m_edgeMasks.data() + f.triangle;
    view.faceCount = TriangleCount(mesh);
    return view;
}

void MeshArena::RemoveInvalid()
{
    // Invalid meshes are rare (the empty one a group ends with): only an
    // arena holding one is rebuilt.
    bool any = false;
    for (std::size_t i = 0; i < m_meshes.size() && !any; ++i) {
        any = VertexCount(i) < 3;
    }
    if (!any) {
        return;
    }
    // Empty meshes at the end need no copy.
    std::size_t keep = m_meshes.size();
    // Example: vertex counts 5, 2, 4, 0, 1 give keep = 3; mesh 1 is still invalid, so the arena is
    // rebuilt from meshes 0 and 2.
    while (keep > 0 && VertexCount(keep - 1) < 3) {
        --keep;
    }
    bool inside = false;
    for (std::size_t i = 0; i < keep && !inside; ++i) {
        inside = VertexCount(i) < 3;
    }
    if (!inside) {
        // Counts 5, 4, 0 end here: cutting to two meshes drops the empty tail without copying.
        Truncate(keep);
        return;
    }
    MeshArena kept;
    for (std::size_t i = 0; i < keep; ++i) {
        if (VertexCount(i) >= 3) {
            kept.Append(*this, i, 1);
        }
    }
    *this = std::move(kept);
}

void MeshArena::Append(const MeshArena& from, std::size_t first, std::size_t count)
{
    if (count == 0) {
        return;
    }
    const std::size_t last = first + count - 1;
    const Firsts begin = from.m_meshes[first].firsts;
    const Firsts shift = Ends();
    for (std::size_t i = first; i <= last; ++i) {
        Record r = from.m_meshes[i];
        // Starts are rebased from the source's first copied mesh onto this arena's ends: source
        // starts 10 and 14, with 3 vertices already here, become 3 and 7.
        r.firsts.vertex = CheckedMeshCount(std::size_t{r.firsts.vertex} - begin.vertex + shift.vertex);
        r.firsts.normal = CheckedMeshCount(std::size_t{r.firsts.normal} - begin.normal + shift.normal);
        r.firsts.texCoord = CheckedMeshCount(std::size_t{r.firsts.texCoord} - begin.texCoord + shift.texCoord);
        r.firsts.triangle = CheckedMeshCount(std::size_t{r.firsts.triangle} - begin.triangle + shift.triangle);
        m_meshes.push_back(r);
    }
    // This is the element after the last copied mesh, which is the source array's end when that
    // mesh is the source's last.
    const auto end = [&](std::uint32_t Firsts::*which, std::size_t total) { return from.End(last, which, total); };
    AppendRange(m_vertices, from.m_vertices, 3 * std::size_t{begin.vertex},
                3 * end(&Firsts::vertex, from.m_vertices.size() / 3));
    AppendRange(m_normals, from.m_normals, 3 * std::size_t{begin.normal},
                3 * end(&Firsts::normal, from.m_normals.size() / 3));
    AppendRange(m_texCoords, from.m_texCoords, 2 * std::size_t{begin.texCoord},
                2 * end(&Firsts::texCoord, from.m_texCoords.size() / 2));
    const std::size_t triangleEnd = end(&Firsts::triangle, from.m_edgeMasks.size());
    AppendRange(m_corners, from.m_corners, 3 * std::size_t{begin.triangle}, 3 * triangleEnd);
    AppendRange(m_edgeMasks, from.m_edgeMasks, begin.triangle, triangleEnd);
}

void MeshArena::Truncate(std::size_t count)
{
    if (count >= m_meshes.size()) {
        return;
    }
    // The first dropped mesh's starts are exactly where the kept meshes' data ends.
    const Firsts end = m_meshes[count].firsts;
    m_meshes.resize(count);
    m_vertices.resize(3 * std::size_t{end.vertex});
    m_normals.resize(3 * std::size_t{end.normal});
    m_texCoords.resize(2 * std::size_t{end.texCoord});
    m_corners.resize(3 * std::size_t{end.triangle});
    m_edgeMasks.resize(end.triangle);
}

void MeshArena::WriteMesh(ZVStream& stream, std::size_t mesh, ZVMesh& scratch)
{
    Look& look = m_meshes[mesh].look;
    scratch.SetColorIndex(look.colorIndex);
    scratch.SetTextureIndex(look.textureIndex);
    scratch.SetModeMark(look.modeMark);
    scratch.SetAlphaMark(look.alphaMark);
    // The flags become 1 only for the exact letters 'C' and 'S'; any other value, including the
    // default 'N', gives 0.
    scratch.SetFlagC(look.flagC == 'C' ? 1 : 0);
    scratch.SetFlagS(look.flagS == 'S' ? 1 : 0);
    scratch.WriteRecord(stream, View(mesh));
    // The texture check is for good, as on a mesh.
    look.textureIndex = scratch.GetTextureIndex();
}

} // namespace script
