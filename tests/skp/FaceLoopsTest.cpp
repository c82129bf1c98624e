// Loops that pass a vertex twice become simple loops.
#include "sketchup/skp/FaceLoops.h"

#include <gtest/gtest.h>

namespace {

// Vertex v of a grid: x = v % 10, y = v / 10.
sk::Point3 Grid(std::int64_t v) { return {static_cast<double>(v % 10), static_cast<double>(v / 10), 0}; }

std::vector<sk::Face> Faces(const std::vector<std::vector<std::int64_t>>& loops)
{
    std::vector<sk::Face> out;
    sk::Face prototype;
    prototype.layer = 0;
    sk::skp::AppendFaces(loops, Grid, {0, 0, 1}, prototype, out);
    return out;
}

TEST(SkpFaceLoops, BridgeToAHoleBecomesAHole)
{
    // Square 0-9-99-90 walked counter-clockwise; from 0 a bridge in to 22,
    // round the hole 22-32-33-23 clockwise, and back out.
    auto faces = Faces({{0, 11, 22, 32, 33, 23, 22, 11, 0, 9, 99, 90}});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].outer.size(), 4u);
    ASSERT_EQ(faces[0].inner.size(), 1u);
    EXPECT_EQ(faces[0].inner[0].size(), 4u);
}

TEST(SkpFaceLoops, PartsTouchingAtAVertexBecomeTwoFaces)
{
    auto faces = Faces({{0, 1, 11, 12, 22, 21, 11, 10}});
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].outer.size(), 4u);
    EXPECT_EQ(faces[1].outer.size(), 4u);
}

TEST(SkpFaceLoops, SimpleLoopsAndDegenerateOnes)
{
    auto faces = Faces({{0, 2, 22, 20}, {11, 12, 21}});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].inner.size(), 1u);
    EXPECT_TRUE(Faces({{0, 1, 0}}).empty());     // in and out again: no area
    EXPECT_TRUE(Faces({{0, 1, 2}}).empty());     // three points in a line
}

} // namespace
