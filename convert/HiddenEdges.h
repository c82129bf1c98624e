// Hidden-edge masks of triangles: a triangle edge that is not one of the
// SketchUp face's own edges is a diagonal added by triangulation and is
// marked hidden.
#pragma once

#include "convert/Matrix4d.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace k2x {

struct EdgeSegment {
    Vector3d start;
    Vector3d end;
};

// The edges of one face, indexed once: the distinct end points in order, and
// each edge as the pair of its end points' numbers. A face's vertices are
// numbered once (logarithmic each), after which each triangle edge is a
// search among integers; a face with thousands of edges stays linear overall.
class FaceEdges {
public:
    static constexpr std::uint32_t kNoPoint = std::numeric_limits<std::uint32_t>::max();

    FaceEdges() = default;
    explicit FaceEdges(const std::vector<EdgeSegment>& segments) { Assign(segments); }

    // Replaces the edges, keeping the storage for the next face.
    void Assign(std::span<const EdgeSegment> segments);

    // The number of the end point at p's position (every coordinate equal),
    // kNoPoint when no edge ends there.
    std::uint32_t PointNumber(const Vector3d& p) const;

    // True when an edge joins the end points numbered a and b (either
    // direction).
    bool JoinsNumbers(std::uint32_t a, std::uint32_t b) const;

    // True when an edge joins a and b (either direction), comparing every
    // coordinate exactly.
    bool Joins(const Vector3d& a, const Vector3d& b) const { return JoinsNumbers(PointNumber(a), PointNumber(b)); }

private:
    std::vector<Vector3d> m_points;  // finite end points, distinct, in ascending order
    std::vector<std::uint64_t> m_pairs;  // (lower number << 32) | higher, ascending, distinct
};

// The edges p0-p1, p1-p2, p2-p0 of a triangle that are no edge of the face,
// as bits 1, 2, 4.
std::uint8_t HiddenSides(std::uint32_t n0, std::uint32_t n1, std::uint32_t n2, const FaceEdges& edges);

// The mask written for a triangle of HiddenSides `hidden`: bit weights (1, 2,
// 4) for the edges p0-p1, p1-p2, p2-p0 when `firstOrder` is true, (2, 1, 4)
// otherwise; a set bit marks a hidden edge.
inline std::uint8_t HiddenEdgeMask(std::uint8_t hidden, bool firstOrder)
{
    if (firstOrder) {
        return hidden;
    }
    return static_cast<std::uint8_t>((hidden & 4) | ((hidden & 1) << 1) | ((hidden & 2) >> 1));
}

std::uint8_t ComputeHiddenEdges(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                                const FaceEdges& edges, bool firstOrder);

} // namespace k2x
