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

bool Finite(const Vector3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

EdgeSegment Ordered(const Vector3d& a, const Vector3d& b)
{
    return Less(b, a) ? EdgeSegment{b, a} : EdgeSegment{a, b};
}

bool SegmentLess(const EdgeSegment& a, const EdgeSegment& b)
{
    if (Less(a.start, b.start)) {
        return true;
    }
    if (Less(b.start, a.start)) {
        return false;
    }
    return Less(a.end, b.end);
}

} // namespace

FaceEdges::FaceEdges(std::vector<EdgeSegment> segments)
{
    // A coordinate that is not finite never compares equal, so such an
    // edge can never match; leaving it out keeps the ordering strict.
    m_sorted.reserve(segments.size());
    for (const EdgeSegment& s : segments) {
        if (Finite(s.start) && Finite(s.end)) {
            m_sorted.push_back(Ordered(s.start, s.end));
        }
    }
    std::sort(m_sorted.begin(), m_sorted.end(), SegmentLess);
}

bool FaceEdges::Joins(const Vector3d& a, const Vector3d& b) const
{
    if (!Finite(a) || !Finite(b)) {
        return false;
    }
    const EdgeSegment key = Ordered(a, b);
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key, SegmentLess);
    return it != m_sorted.end() && !SegmentLess(key, *it);
}

std::uint8_t ComputeHiddenEdges(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                                const FaceEdges& edges, bool firstOrder)
{
    const Vector3d* points[3] = {&p0, &p1, &p2};
    const std::uint8_t weights[3] = {static_cast<std::uint8_t>(firstOrder ? 1 : 2),
                                     static_cast<std::uint8_t>(firstOrder ? 2 : 1), 4};
    std::uint8_t mask = 0;
    for (int i = 0; i < 3; ++i) {
        if (!edges.Joins(*points[i], *points[(i + 1) % 3])) {
            mask = static_cast<std::uint8_t>(mask | weights[i]);
        }
    }
    return mask;
}

} // namespace k2x
