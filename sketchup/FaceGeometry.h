// Plane quantities of a face computed from its loops: the normal the outer
// loop defines and the area (holes subtracted).
#pragma once

#include "sketchup/Model.h"

#include <vector>

namespace sk {

// Newell's vector of a closed loop: its direction is the loop's normal
// (counter-clockwise around it) and its length twice the enclosed area.
Point3 NewellVector(const std::vector<Point3>& loop);

// The unit normal of the face's front; (0, 0, 0) for a degenerate outer loop.
Point3 FaceNormal(const Face& face);

// Area of the face in square inches: the outer loop's less its holes'.
double FaceArea(const Face& face);

// Number of vertices in all loops.
std::size_t FaceVertexCount(const Face& face);

} // namespace sk
