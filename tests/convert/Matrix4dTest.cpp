/*
 * Tests the 4x4 transform helpers: composing a parent transform with a local one, the orientation
 * test, and the transform of normals. The matrices use a layout where elements 12 to 14 hold the
 * translation and elements 0, 5 and 10 the axis scales. A parameterised table runs each matrix and
 * normal through NormalTransform(...).Apply and compares the result with an expected vector.
 */
#include "convert/Matrix4d.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <limits>

namespace {

using k2x::Matrix4d;
using k2x::Vector3d;

Matrix4d Translation(double x, double y, double z)
{
    Matrix4d m = k2x::kIdentity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix4d Scale(double x, double y, double z)
{
    Matrix4d m = k2x::kIdentity;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// Rotation by 90 degrees about z: x -> y, y -> -x.
const Matrix4d kRotZ = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Matrix4d, IdentityIsNeutralOnBothSides)
{
    const Matrix4d l = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix4d out{};
    k2x::MultiplyTransform(k2x::kIdentity, l, out);
    EXPECT_EQ(out, l);
    k2x::MultiplyTransform(l, k2x::kIdentity, out);
    EXPECT_EQ(out, l);
}

TEST(Matrix4d, LocalAppliesBeforeParent)
{
    // Parent rotates, local translates along x: the point lands on +y.
    Matrix4d c{};
    // MultiplyTransform(parent, local, out) applies the translation first, to (1, 0, 0), and the
    // rotation then turns that point to (0, 1, 0); the other order would leave the origin at (1,
    // 0, 0).
    k2x::MultiplyTransform(kRotZ, Translation(1, 0, 0), c);
    const Vector3d p = k2x::TransformPoint(c, {0, 0, 0});
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    // Output may alias an input.
    Matrix4d a = kRotZ;
    // Here a is both the parent and the output, so reading and writing the same matrix must still
    // give the product c.
    k2x::MultiplyTransform(a, Translation(1, 0, 0), a);
    EXPECT_EQ(a, c);
}

TEST(Matrix4d, OrientationFollowsTheDeterminantSign)
{
    EXPECT_TRUE(k2x::PreservesOrientation(k2x::kIdentity));
    EXPECT_TRUE(k2x::PreservesOrientation(kRotZ));
    // Only a negative determinant counts as mirrored: one flipped axis gives -1 and two give +1,
    // while a zero or NaN determinant still reports true.
    EXPECT_FALSE(k2x::PreservesOrientation(Scale(-1, 1, 1)));
    EXPECT_TRUE(k2x::PreservesOrientation(Scale(-1, -1, 1)));
    EXPECT_TRUE(k2x::PreservesOrientation(Scale(0, 1, 1)));
    EXPECT_TRUE(k2x::PreservesOrientation(Scale(std::numeric_limits<double>::quiet_NaN(), 1, 1)));
}

struct NormalCase {
    const char* name;
    Matrix4d m;
    Vector3d normal;
    Vector3d expected;
};

class NormalTransformTable : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalTransformTable, StaysPerpendicularToTheTransformedSurface)
{
    const NormalCase& c = GetParam();
    const Vector3d n = k2x::NormalTransform(c.m).Apply(c.normal);
    EXPECT_NEAR(n.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(n.y, c.expected.y, 1e-9) << c.name;
    EXPECT_NEAR(n.z, c.expected.z, 1e-9) << c.name;
}

// Unit normal of the plane x + y = 0. After x is stretched by 2 its direction is (0.5, 1, 0),
// which at unit length is (1, 2, 0) / sqrt(5).
const double kS = 1.0 / std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalTransformTable,
    ::testing::Values(
        NormalCase{"identity", k2x::kIdentity, {0, 0, 1}, {0, 0, 1}},
        NormalCase{"translation ignored", Translation(5, 6, 7), {0, 0, 1}, {0, 0, 1}},
        NormalCase{"rotation", kRotZ, {1, 0, 0}, {0, 1, 0}},
        NormalCase{"uniform scale keeps unit length", Scale(3, 3, 3), {0, 1, 0}, {0, 1, 0}},
        // The plane x + y = 0 stretched by 2 along x: its normal tilts towards y.
        NormalCase{"non-uniform scale", Scale(2, 1, 1), {kS, kS, 0}, {1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0}},
        // Mirrored in x: a surface facing +x now faces -x.
        NormalCase{"mirror", Scale(-1, 1, 1), {1, 0, 0}, {-1, 0, 0}},
        NormalCase{"mirror keeps other axes", Scale(-1, 1, 1), {0, 0, 1}, {0, 0, 1}},
        NormalCase{"flattening leaves the normal", Scale(1, 1, 0), {0, 0, 1}, {0, 0, 1}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the case name becomes '_', giving names such as translation_ignored.
        std::string s = info.param.name;
        for (char& ch : s) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return s;
    });

} // namespace
