// Edge uses chained into loops, and loops that pass a vertex twice become
// simple loops.
#include "sketchup/read/skp/FaceLoops.h"
#include "sketchup/read/skp/RawModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Vertex v of a grid: x = v % 10, y = v / 10.
sk::Point3 Grid(std::int64_t v) { return {static_cast<double>(v % 10), static_cast<double>(v / 10), 0}; }

std::vector<sk::Face> Faces(const std::vector<std::vector<std::int64_t>>& loops,
                            const sk::Plane& plane = {{0, 0, 1}, 0})
{
    std::vector<sk::Face> out;
    sk::Face prototype;
    prototype.layer = 0;
    sk::skp::AppendFaces(loops, Grid, plane, prototype, out);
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

// A part of the outer loop winding against the normal outside the face
// encloses none of it: the face is the other part alone, nothing cut away.
// (Its square is another face's in the file that shows it.)
TEST(SkpFaceLoops, PartWindingBackOutsideTheFaceIsLeftOut)
{
    // Square 11-13-33-31 counter-clockwise, then from 11 the square
    // 11-1-0-10 clockwise, outside the first.
    auto faces = Faces({{11, 13, 33, 31, 11, 1, 0, 10}});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].outer.size(), 4u);
    EXPECT_TRUE(faces[0].inner.empty());
}

TEST(SkpFaceLoops, HoleGoesWithThePartAroundIt)
{
    // Squares 0-4-44-40 and 44-47-77-74 touching at 44, and a hole inside
    // the smaller one.
    auto faces = Faces({{0, 4, 44, 47, 77, 74, 44, 40}, {55, 65, 56}});
    ASSERT_EQ(faces.size(), 2u);
    // The larger part comes first; the hole is in the smaller one.
    EXPECT_TRUE(faces[0].inner.empty());
    ASSERT_EQ(faces[1].inner.size(), 1u);
}

// Two vertices at one point are one corner: the loop touches itself there.
TEST(SkpFaceLoops, TwoVerticesAtOnePointSplitTheLoopAsOneVertexWould)
{
    std::vector<sk::Face> out;
    const auto twin = [](std::int64_t v) { return Grid(v == 100 ? 11 : v); };
    std::vector<std::vector<std::int64_t>> loops = {{0, 1, 11, 12, 22, 21, 100, 10}};
    sk::skp::AppendFaces(loops, twin, {{0, 0, 1}, 0}, sk::Face{}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].outer.size(), 4u);
    EXPECT_EQ(out[1].outer.size(), 4u);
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

namespace {

// A face keeps the plane the file stored only where its normal is not the
// outer loop's own; the loop's plane stands in for the rest.
TEST(SkpFaceLoops, StoredPlaneKeptWhereItDiffersFromTheLoop)
{
    const auto same = Faces({{0, 1, 11, 10}}, {{0, 0, 2}, 0});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_FALSE(same[0].plane);
    const auto tilted = Faces({{0, 1, 11, 10}}, {{0, 1e-6, 1}, -0.5});
    ASSERT_EQ(tilted.size(), 1u);
    ASSERT_TRUE(tilted[0].plane);
    EXPECT_EQ(tilted[0].plane->normal.y, 1e-6);
    EXPECT_EQ(tilted[0].plane->offset, -0.5);
}

// A face's edge uses, loop by loop, as (from, to) pairs; {-1, -1} stands for a
// use that names what the file lacks.
using Uses = std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>>;

std::vector<std::vector<std::int64_t>> Chain(sk::skp::LoopChain& chain, const Uses& face, sk::SkipCounts& skipped)
{
    for (const auto& loop : face) {
        chain.StartLoop();
        for (const auto& [from, to] : loop) {
            if (from < 0) {
                chain.Break();
            } else {
                chain.Add(from, to);
            }
        }
    }
    const auto loops = chain.Finish(skipped);
    return std::vector<std::vector<std::int64_t>>(loops.begin(), loops.end());
}

TEST(SkpLoopChain, ChainsClosedLoopsAndLeavesOutAndCountsTheRest)
{
    struct Case {
        const char* what;
        Uses face;
        std::vector<std::vector<std::int64_t>> loops;  // none: left out
    };
    const Case cases[] = {
        {"square", {{{0, 9}, {9, 99}, {99, 90}, {90, 0}}}, {{0, 9, 99, 90}}},
        {"square with a hole",
         {{{0, 9}, {9, 99}, {99, 90}, {90, 0}}, {{22, 32}, {32, 33}, {33, 22}}},
         {{0, 9, 99, 90}, {22, 32, 33}}},
        {"loop passing a vertex twice", {{{0, 11}, {11, 0}, {0, 9}, {9, 99}, {99, 0}}}, {{0, 11, 0, 9, 99}}},
        {"use starting away from the last one's end", {{{0, 9}, {99, 9}, {99, 90}, {90, 0}}}, {}},
        {"last use ending away from the first's start", {{{0, 9}, {9, 99}, {99, 90}}}, {}},
        {"broken hole", {{{0, 9}, {9, 99}, {99, 90}, {90, 0}}, {{22, 32}, {33, 22}}}, {}},
        {"loop without uses", {{{0, 9}, {9, 99}, {99, 0}}, {}}, {}},
        {"no loop", {}, {}},
        {"use naming what the file lacks", {{{0, 9}, {-1, -1}, {99, 0}}}, {}},
    };
    // One chain for all, as a reader keeps it: a left-out face must not
    // leave anything behind for the next.
    sk::skp::LoopChain chain;
    for (const Case& c : cases) {
        sk::SkipCounts skipped;
        EXPECT_EQ(Chain(chain, c.face, skipped), c.loops) << c.what;
        EXPECT_EQ(skipped[sk::SkipReason::FaceLoopBroken], c.loops.empty() ? 1u : 0u) << c.what;
        EXPECT_EQ(skipped.Total(), skipped[sk::SkipReason::FaceLoopBroken]) << c.what;
        sk::SkipCounts after;
        EXPECT_EQ(Chain(chain, cases[0].face, after), cases[0].loops) << "after " << c.what;
        EXPECT_FALSE(after.Any()) << "after " << c.what;
    }
}

sk::Face Square(double raise)
{
    sk::Face face;
    face.outer = {{0, 0, 0}, {1, 0, 0}, {1, 1, raise}, {0, 1, 0}};
    return face;
}

// Faces no plane holds and faces without area are left out and counted
// before the model is put together; loops the model checks refuse outright
// stay for them to name.
TEST(SkpFaceLoops, UnusableFacesAreSkippedAndCounted)
{
    sk::skp::RawModel raw;
    sk::Face line;
    line.outer = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    sk::Face notFinite = Square(0);
    notFinite.outer[1].x = std::nan("");
    sk::Face holeOff = Square(0);
    holeOff.inner = {{{0.2, 0.2, 0.5}, {0.2, 0.4, 0.5}, {0.4, 0.4, 0.5}}};
    raw.root.faces = {Square(0), Square(0.5), line, notFinite};
    raw.definitions.push_back({});
    raw.definitions[0].entities.faces = {holeOff, Square(0.003)};
    sk::skp::SkipUnusableFaces(raw);
    EXPECT_EQ(raw.root.faces.size(), 2u);
    EXPECT_EQ(raw.definitions[0].entities.faces.size(), 1u);
    EXPECT_EQ(raw.skipped[sk::SkipReason::FaceNotPlanar], 2u);
    EXPECT_EQ(raw.skipped[sk::SkipReason::FaceWithoutArea], 1u);
    EXPECT_EQ(raw.skipped.Describe(), "2 faces (not planar), 1 face (no area)");
}

// A hole without area takes nothing from its face: the face stays, without it.
TEST(SkpFaceLoops, HoleWithoutAreaIsDroppedAndTheFaceKept)
{
    sk::skp::RawModel raw;
    sk::Face face = Square(0);
    face.inner = {{{0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.6, 0.2, 0}}, {{0.5, 0.5, 0}, {0.5, 0.7, 0}, {0.7, 0.7, 0}}};
    raw.root.faces = {face};
    sk::skp::SkipUnusableFaces(raw);
    ASSERT_EQ(raw.root.faces.size(), 1u);
    ASSERT_EQ(raw.root.faces[0].inner.size(), 1u);
    EXPECT_EQ(raw.root.faces[0].inner[0][0].x, 0.5);
    EXPECT_FALSE(raw.skipped.Any());
}

} // namespace
