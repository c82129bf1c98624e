/*
 * Builds the default texture frame of a face's plane and applies a 3 x 4 placement map to points.
 * DefaultTextureMap scales the frame axes by the inverse tile sizes, so s and t each advance by
 * one per tile.
 */
#include "sketchup/model/TextureFrame.h"

#include "sketchup/model/Vector3.h"

#include <cmath>

namespace sk {

void DefaultTextureAxes(Point3 normal, Point3& xAxis, Point3& yAxis)
{
    const double length = Length(normal);
    const Point3 m = length > 0.0 ? normal * (1.0 / length) : Point3{0, 0, 1};
    // Example: normal (0, 0, -2) gives m = (0, 0, -1) and a horizontal part of 0, so x = (1, 0, 0)
    // and y = (0, -1, 0), and x cross y points along m.
    if (std::hypot(m.x, m.y) < kVerticalTilt) {
        xAxis = {1, 0, 0};
        yAxis = {0, m.z > 0.0 ? 1.0 : -1.0, 0};
        return;
    }
    const Point3 x = Cross({0, 0, 1}, m);
    xAxis = x * (1.0 / Length(x));
    yAxis = Cross(m, xAxis);
}

TextureMap DefaultTextureMap(Point3 normal, double tileWidth, double tileHeight)
{
    Point3 x;
    Point3 y;
    DefaultTextureAxes(normal, x, y);
    const double sx = tileWidth > 0.0 ? 1.0 / tileWidth : 1.0;
    const double sy = tileHeight > 0.0 ? 1.0 / tileHeight : 1.0;
    // The q row is (0, 0, 0, 1), so q is always 1, and the zero offsets put s = t = 0 at the model
    // origin.
    return {x.x * sx, x.y * sx, x.z * sx, 0.0, y.x * sy, y.y * sy, y.z * sy, 0.0, 0.0, 0.0, 0.0, 1.0};
}

Point3 ApplyTextureMap(const TextureMap& m, Point3 p)
{
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

} // namespace sk
