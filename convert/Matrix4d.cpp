/*
 * Matrix arithmetic for column-major 4 x 4 transforms on the model walk: composing parent and
 * child, reducing SketchUp's form to a plain affine one, testing for mirroring, moving points, and
 * carrying normals through the inverse transpose of the 3 x 3 part.
 */
#include "convert/Matrix4d.h"

#include <cmath>

namespace k2x {

void MultiplyTransform(const Matrix4d& parent, const Matrix4d& local, Matrix4d& out)
{
    // Built in a local so that out may alias parent or local without an input changing partway
    // through the product.
    Matrix4d result{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row r of parent times column c of local.
                sum += parent[4 * k + r] * local[4 * c + k];
            }
            result[4 * c + r] = sum;
        }
    }
    out = result;
}

Matrix4d AffinePart(const Matrix4d& m)
{
    Matrix4d out = m;
    const double w = m[15];
    // Example: w = 0.5 stands for a scale of 2, so the 3 x 4 part, translation included, is
    // divided by 0.5 and doubles.
    if (w != 1.0 && w != 0.0 && std::isfinite(w)) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 3; ++r) {
                out[static_cast<std::size_t>(4 * c + r)] /= w;
            }
        }
    }
    out[3] = out[7] = out[11] = 0.0;
    out[15] = 1.0;
    return out;
}

namespace {

double Determinant3(const Matrix4d& m)
{
    // Columns X, Y, Z; (X x Y) . Z.
    const double cx = m[1] * m[6] - m[2] * m[5];
    const double cy = m[2] * m[4] - m[0] * m[6];
    const double cz = m[0] * m[5] - m[1] * m[4];
    return cx * m[8] + cy * m[9] + cz * m[10];
}

} // namespace

bool PreservesOrientation(const Matrix4d& m)
{
    // Written as not-less-than so that a zero or NaN determinant counts as preserving.
    return !(Determinant3(m) < 0.0);
}

Vector3d TransformPoint(const Matrix4d& m, const Vector3d& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

NormalTransform::NormalTransform(const Matrix4d& m)
{
    // A(r, c) = m[4c + r]. The cofactor matrix of A equals det(A) * inverse
    // transpose; its sign is corrected so mirrored normals keep pointing out
    // of the transformed front side.
    auto a = [&m](int r, int c) { return m[4 * c + r]; };
    auto cof = [&a](int r, int c) {
        const int r0 = (r + 1) % 3, r1 = (r + 2) % 3;
        const int c0 = (c + 1) % 3, c1 = (c + 2) % 3;
        return a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
    };
    const double det = Determinant3(m);
    if (!std::isfinite(det) || det == 0.0) {
        return;
    }
    // Example: a mirror in x, diag(-1, 1, 1), has det -1 and cofactors diag(1, -1, -1); the sign
    // turns them into diag(-1, 1, 1), so the normal (1, 0, 0) becomes (-1, 0, 0).
    const double sign = det < 0.0 ? -1.0 : 1.0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m_rows[3 * r + c] = sign * cof(r, c);
        }
    }
    m_usable = true;
}

Vector3d NormalTransform::Apply(const Vector3d& n) const
{
    if (!m_usable) {
        return n;
    }
    const Vector3d out{m_rows[0] * n.x + m_rows[1] * n.y + m_rows[2] * n.z,
                       m_rows[3] * n.x + m_rows[4] * n.y + m_rows[5] * n.z,
                       m_rows[6] * n.x + m_rows[7] * n.y + m_rows[8] * n.z};
    const double length2 = out.x * out.x + out.y * out.y + out.z * out.z;
    if (!std::isfinite(length2) || length2 == 0.0) {
        return n;
    }
    // Scaled to unit length here, in double, so no float overflows on the way.
    const double length = std::sqrt(length2);
    return {out.x / length, out.y / length, out.z / length};
}

} // namespace k2x
