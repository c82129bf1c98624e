/*
 * Indexes a face's edges so that triangle sides can be tested by integer search. Assign sorts and
 * deduplicates the finite end points, then stores each edge as a 64-bit key of its two point
 * numbers, lower number in the high half. PointNumber finds a point by binary search with exact
 * equality, and JoinsNumbers binary-searches the keys. HiddenSides marks each triangle side with
 * no matching key, and ComputeHiddenEdges numbers three points and reorders the bits through
 * HiddenEdgeMask.
 */
#include "convert/HiddenEdges.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace k2x {

namespace {

bool Less(const Vector3d& a, const Vector3d& b)
{
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

bool Same(const Vector3d& a, const Vector3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool Finite(const Vector3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

void FaceEdges::Assign(std::span<const EdgeSegment> segments)
{
    // A coordinate that is not finite never compares equal, so such an
    // edge can never match; leaving it out keeps the ordering strict.
    m_points.clear();
    m_pairs.clear();
    for (const EdgeSegment& s : segments) {
        if (Finite(s.start) && Finite(s.end)) {
            m_points.push_back(s.start);
            m_points.push_back(s.end);
        }
    }
    std::sort(m_points.begin(), m_points.end(), Less);
    // std::unique only merges neighbours, which the sort has made of all equal points.
    m_points.erase(std::unique(m_points.begin(), m_points.end(), Same), m_points.end());
    for (const EdgeSegment& s : segments) {
        if (Finite(s.start) && Finite(s.end)) {
            const std::uint64_t a = PointNumber(s.start);
            const std::uint64_t b = PointNumber(s.end);
            // Points numbered 5 and 2 give (2 << 32) | 5 whichever way the edge runs.
            m_pairs.push_back(a < b ? (a << 32) | b : (b << 32) | a);
        }
    }
    std::sort(m_pairs.begin(), m_pairs.end());
    m_pairs.erase(std::unique(m_pairs.begin(), m_pairs.end()), m_pairs.end());
}

std::uint32_t FaceEdges::PointNumber(const Vector3d& p) const
{
    if (!Finite(p)) {
        return kNoPoint;
    }
    const auto it = std::lower_bound(m_points.begin(), m_points.end(), p, Less);
    if (it == m_points.end() || !Same(*it, p)) {
        return kNoPoint;
    }
    return static_cast<std::uint32_t>(it - m_points.begin());
}

bool FaceEdges::JoinsNumbers(std::uint32_t a, std::uint32_t b) const
{
    // An unknown corner never joins, so every triangle side touching it is hidden.
    if (a == kNoPoint || b == kNoPoint) {
        return false;
    }
    const std::uint64_t lo = std::min(a, b);
    const std::uint64_t hi = std::max(a, b);
    return std::binary_search(m_pairs.begin(), m_pairs.end(), (lo << 32) | hi);
}

std::uint8_t HiddenSides(std::uint32_t n0, std::uint32_t n1, std::uint32_t n2, const FaceEdges& edges)
{
    // When only n0-n1 is a face edge the result is 2 | 4 = 6.
    return static_cast<std::uint8_t>((edges.JoinsNumbers(n0, n1) ? 0 : 1) | (edges.JoinsNumbers(n1, n2) ? 0 : 2) |
                                     (edges.JoinsNumbers(n2, n0) ? 0 : 4));
}

std::uint8_t ComputeHiddenEdges(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                                const FaceEdges& edges, bool firstOrder)
{
    return HiddenEdgeMask(
        HiddenSides(edges.PointNumber(p0), edges.PointNumber(p1), edges.PointNumber(p2), edges), firstOrder);
}

} // namespace k2x
