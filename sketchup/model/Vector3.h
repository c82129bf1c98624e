// Small vector arithmetic on the model's points.
#pragma once

#include "sketchup/model/Model.h"

#include <cmath>

namespace sk {

inline Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(Point3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed cross product: Cross({1,0,0}, {0,1,0}) gives {0,0,1}, and its length is the area of
// the parallelogram spanned by a and b.
inline Point3 Cross(Point3 a, Point3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Point3 a) { return std::sqrt(Dot(a, a)); }
// Exact comparison of every coordinate with no tolerance, so points a rounding step apart are
// unequal and a NaN coordinate never compares equal.
inline bool operator==(Point3 a, Point3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace sk
