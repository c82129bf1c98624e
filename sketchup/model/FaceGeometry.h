// Plane quantities of a face: its normal, its area, and whether its loops lie
// in one plane with area enough to draw.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sk {

// Newell's vector of a closed loop: its direction is the loop's normal
// (counter-clockwise around it) and its length twice the enclosed area.
Point3 NewellVector(const std::vector<Point3>& loop);

// The unit normal of the face's front: the stored plane's where the face
// keeps one, else the outer loop's; (0, 0, 0) for a degenerate outer loop.
Point3 FaceNormal(const Face& face);

// Area of the face in square inches: the outer loop's less its holes'.
double FaceArea(const Face& face);

// Number of vertices in all loops.
std::size_t FaceVertexCount(const Face& face);

// SketchUp takes points closer than a thousandth of an inch for one point, so
// a point that near a face's plane cannot be told from one in it.
constexpr double kPlaneTolerance = 0.001;

// How far (inches) a point may lie off the plane of a face of this size
// (the diagonal of its outer loop's box): kPlaneTolerance, or a millionth of
// the size on faces larger than 1000 inches.
double PlaneTolerance(double extent);

enum class FaceFlaw : std::uint8_t {
    None,
    NoArea,     // the outer loop, or a hole, encloses no area
    NotPlanar,  // no plane holds the points within PlaneTolerance
};

struct FaceCheck {
    FaceFlaw flaw = FaceFlaw::None;
    std::size_t hole = SIZE_MAX;  // the hole at fault; SIZE_MAX for the outer loop
};

// Whether the face can be drawn: area enough, and one plane holding every
// point of its loops. The plane tried first is the stored one, then the
// outer loop's, then the least-squares plane of all points. Points must be
// finite and every loop hold at least one point.
FaceCheck CheckFaceShape(const Face& face);

} // namespace sk
