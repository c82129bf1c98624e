/*
 * Counts a scene's parts, meshes and triangles by walking its part tree with an explicit stack,
 * each part once, and takes the colour and texture counts from the scene directly. A part's meshes
 * come from two places: shape objects that are ZVMesh, with other shapes skipped, and meshes held
 * in arenas. A scene without a root part gives zero parts.
 */
#include "convert/SceneCounts.h"

#include "script/ZVFrame.h"
#include "script/ZVMesh.h"
#include "script/ZVScene.h"

#include <vector>

namespace k2x {

K2XConvertCounts CountScene(const ZVScene& scene)
{
    K2XConvertCounts counts{};
    counts.colours = scene.GetColorCount();
    counts.textures = scene.GetTextureCount();
    // A list rather than recursion: part trees can be deep.
    std::vector<const ZVFrame*> pending;
    if (scene.GetRootPart() != nullptr) {
        pending.push_back(scene.GetRootPart());
    }
    while (!pending.empty()) {
        const ZVFrame* part = pending.back();
        pending.pop_back();
        ++counts.parts;
        for (std::size_t i = 0; i < part->GetShapeCount(); ++i) {
            if (const auto* mesh = dynamic_cast<const ZVMesh*>(&part->GetShape(i))) {
                ++counts.meshes;
                counts.triangles += mesh->GetFaceCount();
            }
        }
        for (const script::MeshArena& arena : part->GetMeshArenas()) {
            counts.meshes += arena.MeshCount();
            counts.triangles += arena.TotalTriangleCount();
        }
        for (std::size_t i = 0; i < part->GetChildCount(); ++i) {
            pending.push_back(&part->GetChild(i));
        }
    }
    return counts;
}

} // namespace k2x
