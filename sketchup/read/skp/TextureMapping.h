// Texture placement of a face side and instance transforms, from the numbers
// both containers store.
#pragma once

#include "sketchup/model/Model.h"

#include <array>
#include <optional>

namespace sk::skp {

// One side's stored positioning: the 3x3 matrix (row-major), the projection
// vector and the flags (bit 0 positioned, bit 1 projected).
struct SideMapping {
    std::array<double, 9> matrix{};
    Point3 projection;
    std::uint32_t flags = 0;
};

// The explicit placement of a side, or none when the side uses the default
// projection. `normal` is the face's front normal; `tileWidth`/`tileHeight`
// the side material's tile size (inches). A matrix that cannot be inverted
// gives the default projection and is counted in `skipped`.
std::optional<TexturePlacement> MakePlacement(const SideMapping& side, const Point3& normal, double tileWidth,
                                              double tileHeight, SkipCounts& skipped);

// The stored 13 numbers as a column-major matrix with the uniform scale m12
// multiplied in, so element 15 is 1. Throws SkpError when the scale is zero or
// a value is not finite.
Transform MakeTransform(const std::array<double, 13>& m, std::size_t offset);

} // namespace sk::skp

namespace sk::skp {

// The default projection of a side as an explicit map (what a side with no
// placement shows).
std::optional<TexturePlacement> DefaultPlacement(const Point3& normal, double tileWidth, double tileHeight);

} // namespace sk::skp
