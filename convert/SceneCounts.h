// What a saved scene holds, counted from the scene itself.
#pragma once

#include "convert/K2XOptions.h"

class ZVScene;

namespace k2x {

// Parts (the root included), meshes and their triangles, colours and
// textures; the part tree is gone through once, meshes are not.
K2XConvertCounts CountScene(const ZVScene& scene);

} // namespace k2x
