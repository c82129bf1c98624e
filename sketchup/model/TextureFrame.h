// Texture placement of a face side as a projective 3 x 4 map from points of
// the face's coordinates (inches) to (s, t, q). The default placement
// projects the point into an axis frame of the face's plane and divides by the
// texture's tile size:
// - a face whose unit normal leans less than kVerticalTilt from z: x along
//   the model's x, y along the model's y (or -y when the normal points down);
// - any other face: x = normalise(z x n), horizontal, and y = n x x, rising.
// The reader builds stored placements on the same frame.
#pragma once

#include "sketchup/model/Model.h"

#include <array>

namespace sk {

using TextureMap = std::array<double, 12>;  // row-major rows s, t, q

// Horizontal part of a unit normal below which the face counts as level.
// SketchUp's stored placements show the model's axes on faces leaning
// 1e-12 and 7.6e-11 (docs/skp-reader.md).
inline constexpr double kVerticalTilt = 1e-9;

// The frame axes of the default placement for a normal of any length; a zero
// normal counts as z.
void DefaultTextureAxes(Point3 normal, Point3& xAxis, Point3& yAxis);

// The default placement's map; tile sizes that are not positive count as 1.
TextureMap DefaultTextureMap(Point3 normal, double tileWidth, double tileHeight);

// (s, t, q) of a point, returned as x = s, y = t, z = q.
Point3 ApplyTextureMap(const TextureMap& map, Point3 point);

} // namespace sk
