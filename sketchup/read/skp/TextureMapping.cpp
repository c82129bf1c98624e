#include "sketchup/read/skp/TextureMapping.h"

#include "sketchup/model/TextureFrame.h"
#include "sketchup/model/Vector3.h"
#include "sketchup/read/skp/SkpError.h"

#include <cmath>

namespace sk::skp {

std::optional<TexturePlacement> MakePlacement(const SideMapping& side, const Point3& normal, double tileWidth,
                                              double tileHeight, SkipCounts& skipped)
{
    bool positioned = (side.flags & 1u) != 0;
    bool projected = (side.flags & 2u) != 0;
    if (!positioned && !projected) {
        return std::nullopt;
    }
    if (!(tileWidth > 0) || !(tileHeight > 0) || !std::isfinite(tileWidth) || !std::isfinite(tileHeight)) {
        return std::nullopt;  // no texture on this side: nothing to place
    }
    Point3 reference = normal;
    if (projected && Length(side.projection) > 1e-12) {
        reference = side.projection;
    }
    Point3 xr, yr;
    DefaultTextureAxes(reference, xr, yr);

    // A = M^-1, the stored matrix taking texture to plane coordinates.
    std::array<double, 9> a = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (positioned) {
        const auto& m = side.matrix;
        double c00 = m[4] * m[8] - m[5] * m[7];
        double c01 = m[5] * m[6] - m[3] * m[8];
        double c02 = m[3] * m[7] - m[4] * m[6];
        double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
        // Singular against the size of the entries that scale the map. The
        // texture origin (m6, m7) only moves it and takes no part: a side far
        // from the model's origin stores a unit matrix with an origin tens of
        // thousands of inches away.
        double scale = std::abs(m[8]);
        bool finite = true;
        for (std::size_t i = 0; i < m.size(); ++i) {
            finite = finite && std::isfinite(m[i]);
            if (i < 6) {
                scale = std::max(scale, std::abs(m[i]));
            }
        }
        // A placement SketchUp cannot invert either: the side shows the
        // default projection.
        if (!finite || !std::isfinite(det) || !(std::abs(det) > 1e-12 * scale * scale * scale)) {
            skipped.Add(SkipReason::PlacementDegenerate);
            return std::nullopt;
        }
        double inv = 1.0 / det;
        a = {c00 * inv,
             (m[2] * m[7] - m[1] * m[8]) * inv,
             (m[1] * m[5] - m[2] * m[4]) * inv,
             c01 * inv,
             (m[0] * m[8] - m[2] * m[6]) * inv,
             (m[2] * m[3] - m[0] * m[5]) * inv,
             c02 * inv,
             (m[1] * m[6] - m[0] * m[7]) * inv,
             (m[0] * m[4] - m[1] * m[3]) * inv};
    }
    // (s, t, q) = (x, y, 1) * A with x = xr.p, y = yr.p.
    TexturePlacement placement;
    const double divisor[3] = {tileWidth, tileHeight, 1.0};
    for (int col = 0; col < 3; ++col) {
        double ax = a[0 * 3 + col];
        double ay = a[1 * 3 + col];
        double a1 = a[2 * 3 + col];
        double k = 1.0 / divisor[col];
        placement.map[col * 4 + 0] = (ax * xr.x + ay * yr.x) * k;
        placement.map[col * 4 + 1] = (ax * xr.y + ay * yr.y) * k;
        placement.map[col * 4 + 2] = (ax * xr.z + ay * yr.z) * k;
        placement.map[col * 4 + 3] = a1 * k;
    }
    return placement;
}

Transform MakeTransform(const std::array<double, 13>& m, std::size_t offset)
{
    for (double v : m) {
        if (!std::isfinite(v)) {
            throw SkpError("transform holds a value that is not finite", offset);
        }
    }
    // m12 is a uniform scale applied after the other twelve, not a divisor: a
    // group scaled down to a thousandth stores 0.001 there, and SketchUp's own
    // export of it measures the stored size times 0.001.
    double scale = m[12];
    if (std::abs(scale) < 1e-12) {
        throw SkpError("transform has a zero scale", offset);
    }
    Transform t{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            t[static_cast<std::size_t>(4 * c + r)] = m[static_cast<std::size_t>(3 * r + c)] * scale;
        }
        t[static_cast<std::size_t>(12 + r)] = m[static_cast<std::size_t>(9 + r)] * scale;
    }
    t[15] = 1.0;
    return t;
}

} // namespace sk::skp

namespace sk::skp {

std::optional<TexturePlacement> DefaultPlacement(const Point3& normal, double tileWidth, double tileHeight)
{
    SideMapping identity;
    identity.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    identity.flags = 1;
    SkipCounts none;
    return MakePlacement(identity, normal, tileWidth, tileHeight, none);
}

} // namespace sk::skp
