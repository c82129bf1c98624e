// Hidden-edge masks of triangles: a triangle edge that is not one of the
// SketchUp face's own edges is a diagonal added by triangulation and is
// marked hidden.
#pragma once

#include "convert/Matrix4d.h"

#include <cstdint>
#include <vector>

namespace k2x {

struct EdgeSegment {
    Vector3d start;
    Vector3d end;
};

// The edges of one face, indexed once so that each triangle is answered in
// logarithmic time (a face with thousands of edges stays linear overall).
class FaceEdges {
public:
    FaceEdges() = default;
    explicit FaceEdges(std::vector<EdgeSegment> segments);

    // True when an edge joins a and b (either direction), comparing every
    // coordinate exactly.
    bool Joins(const Vector3d& a, const Vector3d& b) const;

private:
    std::vector<EdgeSegment> m_sorted;  // each with start <= end, in ascending order
};

// Bit weights (1, 2, 4) for the triangle edges p0-p1, p1-p2, p2-p0 when
// `firstOrder` is true, (2, 1, 4) otherwise; a set bit marks a hidden edge.
std::uint8_t ComputeHiddenEdges(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                                const FaceEdges& edges, bool firstOrder);

} // namespace k2x
