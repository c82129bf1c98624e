#include "convert/MeshGroup.h"

namespace k2x {

ZVMesh& MeshGroup::CurrentMesh()
{
    if (m_nMeshes == 0) {
        m_meshes.push_back(std::make_unique<ZVMesh>());
        m_nMeshes = 1;
    }
    return *m_meshes.back();
}

void MeshGroup::StartNewMesh()
{
    if (m_nMeshes == 0) {
        m_meshes.push_back(std::make_unique<ZVMesh>());
        ++m_nMeshes;
    }
    m_meshes.push_back(std::make_unique<ZVMesh>());
    ++m_nMeshes;
    m_nTriangles = 0;
}

ZVMesh& MeshGroup::ContinueMesh()
{
    const ZVMesh& last = CurrentMesh();
    auto next = std::make_unique<ZVMesh>();
    // The shape's header without the geometry.
    static_cast<ZVPrimitiveShape&>(*next) = last;
    next->SetFlagC(last.GetFlagC() == 'C' ? 1 : 0);
    next->SetFlagS(last.GetFlagS() == 'S' ? 1 : 0);
    m_meshes.push_back(std::move(next));
    ++m_nMeshes;
    m_nTriangles = 0;
    return *m_meshes.back();
}

std::size_t FindOrAddGroup(MeshGroupList& list, std::int32_t key)
{
    const auto [it, added] = list.positions.try_emplace(key, list.keys.size());
    if (added) {
        list.keys.push_back(key);
        list.groups.emplace_back();
    }
    return it->second;
}

} // namespace k2x
