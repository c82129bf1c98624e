#include "convert/HiddenEdges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using k2x::EdgeSegment;
using k2x::FaceEdges;
using k2x::Vector3d;

// A unit square split along p0-p2.
const Vector3d p0{0, 0, 0}, p1{1, 0, 0}, p2{1, 1, 0}, p3{0, 1, 0};
const FaceEdges kSquare({{p0, p1}, {p1, p2}, {p3, p2}, {p0, p3}});

TEST(HiddenEdges, QuadDiagonalIsTheOnlyHiddenEdge)
{
    // Triangle p0 p1 p2: edges p0-p1 and p1-p2 are real, p2-p0 is the diagonal.
    EXPECT_EQ(k2x::ComputeHiddenEdges(p0, p1, p2, kSquare, true), 4);
    // Triangle p0 p2 p3: p0-p2 is the diagonal (weight 1 or 2 by order flag).
    EXPECT_EQ(k2x::ComputeHiddenEdges(p0, p2, p3, kSquare, true), 1);
    EXPECT_EQ(k2x::ComputeHiddenEdges(p0, p2, p3, kSquare, false), 2);
    // Triangle p2 p3 p0 has its diagonal last.
    EXPECT_EQ(k2x::ComputeHiddenEdges(p2, p3, p0, kSquare, false), 4);
}

TEST(HiddenEdges, WholeTriangleFaceHasNoHiddenEdge)
{
    const FaceEdges triangle({{p0, p1}, {p2, p1}, {p2, p0}});
    EXPECT_EQ(k2x::ComputeHiddenEdges(p0, p1, p2, triangle, true), 0);
    EXPECT_EQ(k2x::ComputeHiddenEdges(p2, p1, p0, triangle, false), 0);
}

TEST(HiddenEdges, NoEdgesHidesEverything)
{
    EXPECT_EQ(k2x::ComputeHiddenEdges(p0, p1, p2, FaceEdges{}, true), 7);
    EXPECT_EQ(k2x::ComputeHiddenEdges(p0, p1, p2, FaceEdges{}, false), 7);
}

TEST(HiddenEdges, ComparisonIsExact)
{
    const Vector3d nearP1{std::nextafter(1.0, 2.0), 0, 0};
    EXPECT_FALSE(kSquare.Joins(p0, nearP1));
    EXPECT_TRUE(kSquare.Joins(p1, p0));
    // Signed zero compares equal, as with ==.
    EXPECT_TRUE(kSquare.Joins(Vector3d{-0.0, 0, 0}, p1));
}

TEST(HiddenEdges, NonFiniteEdgesNeverMatch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vector3d bad{nan, 0, 0};
    const FaceEdges edges({{bad, p1}, {p0, p1}, {p1, bad}});
    EXPECT_TRUE(edges.Joins(p0, p1));
    EXPECT_FALSE(edges.Joins(bad, p1));
}

TEST(HiddenEdges, ManyEdgesAreFoundInAnyOrder)
{
    // A polygon of 2000 edges given in reverse direction and shuffled order.
    std::vector<EdgeSegment> segments;
    const int n = 2000;
    for (int i = n - 1; i >= 0; --i) {
        const Vector3d a{std::cos(i * 0.001), std::sin(i * 0.001), 0};
        const Vector3d b{std::cos((i + 1) * 0.001), std::sin((i + 1) * 0.001), 0};
        segments.push_back(i % 2 ? EdgeSegment{a, b} : EdgeSegment{b, a});
    }
    const FaceEdges edges(std::move(segments));
    for (int i = 0; i < n; ++i) {
        const Vector3d a{std::cos(i * 0.001), std::sin(i * 0.001), 0};
        const Vector3d b{std::cos((i + 1) * 0.001), std::sin((i + 1) * 0.001), 0};
        ASSERT_TRUE(edges.Joins(a, b)) << i;
    }
    EXPECT_FALSE(edges.Joins(Vector3d{1, 0, 0}, Vector3d{std::cos(0.002), std::sin(0.002), 0}));
}

} // namespace
