/*
 * Keeps a group's meshes in one arena and creates the first mesh lazily; groups are indexed by
 * key, so each colour or texture index maps to one group, in first-met order.
 */
#include "convert/MeshGroup.h"

namespace k2x {

script::MeshArena::Look& MeshGroup::CurrentMesh()
{
    if (m_nMeshes == 0) {
        m_meshes.AddMesh();
        m_nMeshes = 1;
    }
    return m_meshes.LastLook();
}

void MeshGroup::StartNewMesh()
{
    if (m_nMeshes == 0) {
        m_meshes.AddMesh();
        ++m_nMeshes;
    }
    m_meshes.AddMesh();
    ++m_nMeshes;
    m_nTriangles = 0;
}

void MeshGroup::ContinueMesh()
{
    // The look is the shape's header without the geometry.
    const script::MeshArena::Look look = CurrentMesh();
    m_meshes.AddMesh(look);
    ++m_nMeshes;
    m_nTriangles = 0;
}

std::size_t FindOrAddGroup(MeshGroupList& list, std::int32_t key)
{
    // try_emplace stores the next position only for a new key; a third new key gets 2.
    const auto [it, added] = list.positions.try_emplace(key, list.keys.size());
    if (added) {
        list.keys.push_back(key);
        list.groups.emplace_back();
    }
    return it->second;
}

} // namespace k2x
