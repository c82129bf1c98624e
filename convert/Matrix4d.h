// Transforms handed down the model walk: 16 doubles in SketchUp's order
// (column-major, element 4c + r is row r of column c, translation in elements
// 12 to 14). Down the walk the translation is in metres.
#pragma once

#include <array>

namespace k2x {

using Matrix4d = std::array<double, 16>;

constexpr Matrix4d kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Vector3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// out = parent x local: the local transform applies first. `out` may alias
// either argument.
void MultiplyTransform(const Matrix4d& parent, const Matrix4d& local, Matrix4d& out);

// The affine transform that a transform as SketchUp hands it stands for.
// SketchUp keeps a uniform scale in element 15 as its inverse, so the 3 x 4
// part is divided by it; elements 3, 7 and 11 (a perspective no instance
// has) are taken as 0. A zero or non-finite element 15 is taken as 1.
Matrix4d AffinePart(const Matrix4d& m);

// False only when the 3 x 3 part mirrors (negative determinant); true for 0
// and NaN.
bool PreservesOrientation(const Matrix4d& m);

// The point under the full transform.
Vector3d TransformPoint(const Matrix4d& m, const Vector3d& p);

// Normals must follow the inverse transpose of the 3 x 3 part to stay
// perpendicular to the transformed surface under non-uniform scaling and
// mirroring. The result has unit length; a degenerate transform (or a result
// that is zero or not finite) leaves the normal as it was.
class NormalTransform {
public:
    explicit NormalTransform(const Matrix4d& m);
    Vector3d Apply(const Vector3d& n) const;

private:
    std::array<double, 9> m_rows{};  // row-major inverse transpose, up to a positive factor
    bool m_usable = false;
};

} // namespace k2x
