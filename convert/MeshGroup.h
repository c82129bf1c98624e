// Meshes of one key (a colour or texture index) collected during a level of
// the walk and handed to the level's part when the level ends.
#pragma once

#include "script/MeshArena.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace k2x {

struct MeshGroup {
    // Triangles put into the current mesh since the last StartNewMesh.
    std::int32_t m_nTriangles = 0;
    std::int32_t m_nMeshes = 0;
    // In one arena, the current mesh last, so that a flush hands them to the
    // part whole.
    script::MeshArena m_meshes;

    // The last mesh's look, the mesh created first when there is none. Its
    // geometry goes into m_meshes.
    script::MeshArena::Look& CurrentMesh();
    std::size_t CurrentVertexCount() { return CurrentCount(&script::MeshArena::VertexCount); }
    std::size_t CurrentTriangleCount() { return CurrentCount(&script::MeshArena::TriangleCount); }
    // Ends the current mesh: the next side goes into a new one.
    void StartNewMesh();
    // Goes on in a new mesh with the current one's colour, texture, marks
    // and flags, for a side that does not fit one mesh record.
    void ContinueMesh();

private:
    std::size_t CurrentCount(std::size_t (script::MeshArena::*count)(std::size_t) const)
    {
        CurrentMesh();
        return (m_meshes.*count)(m_meshes.MeshCount() - 1);
    }
};

// Groups of one kind with their keys; key i belongs to group i.
struct MeshGroupList {
    std::vector<MeshGroup> groups;
    std::vector<std::int32_t> keys;
    // Key -> position, so a level with many materials stays linear.
    std::unordered_map<std::int32_t, std::size_t> positions;

    void Clear()
    {
        groups.clear();
        keys.clear();
        positions.clear();
    }
};

// Index of the first group with `key`; a new empty group is appended when
// there is none.
std::size_t FindOrAddGroup(MeshGroupList& list, std::int32_t key);

} // namespace k2x
