// Meshes of one key (a colour or texture index) collected during a level of
// the walk and handed to the level's part when the level ends.
#pragma once

#include "script/ZVMesh.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace k2x {

struct MeshGroup {
    // Triangles put into the current mesh since the last StartNewMesh.
    std::int32_t m_nTriangles = 0;
    std::int32_t m_nMeshes = 0;
    // Held by pointer so that a flush can hand them to the part without
    // copying them.
    std::vector<std::unique_ptr<ZVMesh>> m_meshes;

    // The last mesh, created first when there is none.
    ZVMesh& CurrentMesh();
    // Ends the current mesh: the next side goes into a new one.
    void StartNewMesh();
    // Goes on in a new mesh with the current one's colour, texture, marks
    // and flags, for a side that does not fit one mesh record.
    ZVMesh& ContinueMesh();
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
