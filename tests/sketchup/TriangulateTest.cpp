// Triangulation: P + 2H - 2 triangles, counter-clockwise, areas adding up to
// the polygon's, none flat, for convex, concave and holed outlines, random
// thin and holed polygons in 3D, and a thin loop that crosses itself.
#include "TestModels.h"

#include "sketchup/model/FaceGeometry.h"
#include "sketchup/read/ModelFile.h"
#include "sketchup/model/Triangulate.h"
#include "sketchup/model/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using sk::Point2;

struct Polygon {
    const char* name;
    std::vector<std::vector<Point2>> loops;  // outer first
};

double SignedArea(const std::vector<Point2>& loop)
{
    double a = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point2& p = loop[i];
        const Point2& q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - p.y * q.x;
    }
    return a / 2;
}

std::size_t PointCount(const Polygon& polygon)
{
    std::size_t count = 0;
    for (const auto& loop : polygon.loops) {
        count += loop.size();
    }
    return count;
}

std::vector<Point2> Circle(double cx, double cy, double r, std::size_t n, bool clockwise)
{
    std::vector<Point2> loop;
    for (std::size_t i = 0; i < n; ++i) {
        double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        if (clockwise) {
            a = -a;
        }
        loop.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return loop;
}

std::vector<Polygon> Cases()
{
    std::vector<Polygon> cases = {
        {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}},
        {"square", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"L-shape", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}},
        {"collinear runs", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}}},
        {"one hole", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}},
        {"hole wound like the outline", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}}},
        {"holes side by side",
         {{{0, 0}, {10, 0}, {10, 4}, {0, 4}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}, {{5, 1}, {5, 3}, {7, 3}, {7, 1}}}},
        {"holes on one vertical",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {2, 4}, {4, 4}, {4, 2}}, {{2, 6}, {2, 8}, {4, 8}, {4, 6}}}},
        {"collinear outline points and a hole",
         {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}},
        {"clockwise outline", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}},
        // The ray left from the hole meets an edge whose far end lies right
        // of the hole: the bridge must go to the near end.
        {"hole in a wedge", {{{0, 0}, {10, -1}, {10, 1}}, {{5, 0.1}, {6, 0.3}, {6, -0.2}}}},
        {"1000-gon", {Circle(0, 0, 1, 1000, false)}},
    };
    // A star (every other point inside) and a comb: many reflex corners.
    std::vector<Point2> star;
    for (std::size_t i = 0; i < 200; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / 200;
        const double r = i % 2 == 0 ? 1.0 : 0.4;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    cases.push_back({"star", {star}});
    std::vector<Point2> comb = {{0, 0}, {50, 0}};
    for (int i = 50; i > 0; --i) {
        comb.push_back({static_cast<double>(i), 10});
        comb.push_back({i - 0.5, 1});
    }
    comb.push_back({0, 10});
    cases.push_back({"comb", {comb}});
    Polygon many{"circle with a grid of holes", {Circle(0, 0, 100, 400, false)}};
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            many.loops.push_back(Circle(x * 25.0, y * 25.0, 8, 24, true));
        }
    }
    cases.push_back(many);
    return cases;
}

// Whether p lies strictly inside the triangle (a, b, c), either winding.
bool StrictlyInside(const Point2& a, const Point2& b, const Point2& c, const Point2& p)
{
    auto side = [](const Point2& u, const Point2& v, const Point2& w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    const double s1 = side(a, b, p);
    const double s2 = side(b, c, p);
    const double s3 = side(c, a, p);
    return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
}

// Even-odd rule over all loops: inside the outline and outside every hole.
bool InsideFace(const std::vector<std::vector<Point2>>& loops, const Point2& p)
{
    bool inside = false;
    for (const auto& loop : loops) {
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const Point2& a = loop[i];
            const Point2& b = loop[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// Whether the triangle's corner facing its longest edge lies on that edge's
// line (closer than a millionth of its shorter sides): a flat triangle.
bool Flat(const Point2& a, const Point2& b, const Point2& c)
{
    auto length2 = [](const Point2& p, const Point2& q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y); };
    std::array<double, 3> sides = {length2(a, b), length2(b, c), length2(c, a)};
    std::sort(sides.begin(), sides.end());
    const double twiceArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return twiceArea * twiceArea <= 1e-12 * sides[2] * sides[0];
}

// Triangulates and checks the count, the winding, the area sum, that every
// vertex is used, that no triangle is flat and, for small faces, that each
// triangle lies in the face and no two overlap.
void CheckTriangulation(const Polygon& polygon, std::size_t expectedTriangles)
{
    SCOPED_TRACE(polygon.name);
    std::vector<Point2> points;
    std::vector<std::size_t> sizes;
    for (const auto& loop : polygon.loops) {
        points.insert(points.end(), loop.begin(), loop.end());
        sizes.push_back(loop.size());
    }
    std::vector<std::uint32_t> indices;
    ASSERT_TRUE(sk::TriangulatePolygon(points, sizes, indices));
    ASSERT_EQ(indices.size(), 3 * expectedTriangles);

    const double outer = SignedArea(polygon.loops[0]);
    double expected = std::fabs(outer);
    for (std::size_t h = 1; h < polygon.loops.size(); ++h) {
        expected -= std::fabs(SignedArea(polygon.loops[h]));
    }
    const double orientation = outer > 0 ? 1.0 : -1.0;
    double sum = 0;
    std::vector<int> used(points.size(), 0);
    std::vector<Point2> centroids;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        ASSERT_LT(indices[t + 2], points.size());
        const Point2& a = points[indices[t]];
        const Point2& b = points[indices[t + 1]];
        const Point2& c = points[indices[t + 2]];
        const double area = orientation * 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        EXPECT_GT(area, 0.0) << "triangle " << t / 3 << " is flat or turned";
        EXPECT_FALSE(Flat(a, b, c)) << "triangle " << t / 3 << " is flat";
        sum += area;
        for (int k = 0; k < 3; ++k) {
            used[indices[t + k]] = 1;
        }
        centroids.push_back({(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3});
    }
    EXPECT_NEAR(sum, expected, 1e-9 * std::max(1.0, expected));
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0) << "a vertex was left out";
    if (centroids.size() > 200) {
        return;
    }
    for (std::size_t t = 0; t < centroids.size(); ++t) {
        EXPECT_TRUE(InsideFace(polygon.loops, centroids[t])) << "triangle " << t << " lies outside the face";
        for (std::size_t u = 0; u < centroids.size(); ++u) {
            const std::size_t o = 3 * u;
            if (u != t) {
                EXPECT_FALSE(StrictlyInside(points[indices[o]], points[indices[o + 1]], points[indices[o + 2]],
                                            centroids[t]))
                    << "triangles " << t << " and " << u << " overlap";
            }
        }
    }
}

TEST(Triangulate, CountAreaAndWinding)
{
    for (const Polygon& polygon : Cases()) {
        CheckTriangulation(polygon, PointCount(polygon) + 2 * (polygon.loops.size() - 1) - 2);
    }
}

// A hole that shares a point with the outline or with another hole is joined
// there, without a bridge: each such hole gives two triangles fewer than
// P + 2H - 2.
TEST(Triangulate, HolesTouchingAtAPoint)
{
    struct Touching {
        Polygon polygon;
        std::size_t joinedAtAPoint;
    };
    std::vector<Touching> cases = {
        {{"triangular hole at a corner of the outline",
          {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {1, 2}, {2, 1}}}},
         1},
        {{"hole at a vertex in the middle of an outline edge",
          {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, 0}, {1, 1}, {3, 1}}}},
         1},
        {{"hole touching the right side, its leftmost point elsewhere",
          {{{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}, {{4, 2}, {2, 1}, {2, 3}}}},
         1},
        {{"the same with a clockwise outline",
          {{{0, 0}, {0, 4}, {4, 4}, {4, 2}, {4, 0}}, {{4, 2}, {2, 3}, {2, 1}}}},
         1},
        {{"hole at a reflex corner of an L",
          {{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, {{2, 2}, {1, 3}, {1, 1}}}},
         1},
        {{"two holes at one outline vertex",
          {{{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}},
           {{4, 2}, {3, 0.5}, {2.5, 1.5}},
           {{4, 2}, {2.5, 2.5}, {3, 3.5}}}},
         2},
        {{"two holes touching each other",
          {{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 1}, {1, 3}, {3, 3}}, {{3, 3}, {5, 5}, {5, 3}}}},
         1},
        {{"two holes sharing their leftmost point",
          {{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{1, 3}, {3, 2}, {3, 1}}, {{1, 3}, {3, 5}, {3, 4}}}},
         1},
        {{"a hole touching a hole that touches the outline",
          {{{0, 0}, {6, 0}, {6, 3}, {6, 6}, {0, 6}}, {{6, 3}, {4, 2}, {4, 4}}, {{4, 4}, {3, 5}, {2, 4}}}},
         2},
        {{"hole touching another at a collinear point of its edge",
          {{{0, 0}, {6, 0}, {6, 4}, {0, 4}},
           {{1, 1}, {3, 1}, {3, 2}, {3, 3}, {1, 3}},
           {{3, 2}, {5, 1}, {5, 3}}}},
         1},
        {{"touching hole beside a free one",
          {{{0, 0}, {8, 0}, {8, 2}, {8, 4}, {0, 4}}, {{8, 2}, {6, 1}, {6, 3}}, {{1, 1}, {1, 3}, {3, 3}, {3, 1}}}},
         1},
        // Where the touching loops close a ring, the part inside it meets the
        // rest at single points only: two triangles fewer again.
        {{"hole touching the outline at two points",
          {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}}, {{2, 0}, {3, 2}, {2, 4}, {1, 2}}}},
         2},
        {{"ring of holes touching at their corners",
          {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
           {{3, 3}, {7, 3}, {5, 2}},
           {{7, 3}, {7, 7}, {8, 5}},
           {{7, 7}, {3, 7}, {5, 8}},
           {{3, 7}, {3, 3}, {2, 5}}}},
         4},
    };
    // A free hole in the part inside the ring is bridged within that part.
    Touching inside = cases.back();
    inside.polygon.name = "ring of holes around a hole";
    inside.polygon.loops.push_back({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
    cases.push_back(inside);
    for (const Touching& c : cases) {
        const std::size_t holes = c.polygon.loops.size() - 1;
        CheckTriangulation(c.polygon, PointCount(c.polygon) + 2 * (holes - c.joinedAtAPoint) - 2);
    }
}

// Corners on (or within rounding of) the line between their neighbours, or
// on the line of a diagonal, still give triangles with real area only.
TEST(Triangulate, PointsOnALineGiveNoFlatTriangle)
{
    const double e = 1e-9;
    std::vector<Polygon> cases = {
        // Cutting 0 and 1 first would leave 2, 3, 4, 5 on one line.
        {"two points on an edge, exactly", {{{0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
        {"two points on an edge, bent in", {{{0, 2}, {0, 1}, {0, 0}, {1, e}, {2, e}, {3, 0}}}},
        {"two points on an edge, bent out", {{{0, 2}, {0, 1}, {0, 0}, {1, -e}, {2, -e}, {3, 0}}}},
        {"two points on an edge, zigzag", {{{0, 2}, {0, 1}, {0, 0}, {1, e}, {2, -e}, {3, 0}}}},
        // A flat strip along a long edge, as read from a file.
        {"points within rounding of a long edge",
         {{{0, 1.2}, {24, 1.2}, {24, 0}, {2.22824, 1e-8}, {0.172163, -1e-8}, {0, 0}}}},
        // A staircase whose inner corner lies on the line between two others.
        {"stairs", {{{2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 1}, {1, 1}, {1, 0}}}},
        {"bent edges and a hole",
         {{{0, 0}, {1, e}, {2, -e}, {3, 0}, {3, 1}, {3, 2 + e}, {3, 3}, {0, 3}},
          {{1, 1}, {1, 2}, {1.5, 2 + e}, {2, 2}, {2, 1}}}},
    };
    // Many points within rounding of the edges of a long thin rectangle.
    Polygon strip{"thin strip with noisy edges", {{}}};
    std::mt19937_64 random(7);
    auto noise = [&] { return std::uniform_real_distribution<double>(-1e-7, 1e-7)(random); };
    for (int i = 0; i <= 40; ++i) {
        strip.loops[0].push_back({i * 10.0, noise()});
    }
    for (int i = 40; i >= 0; --i) {
        strip.loops[0].push_back({i * 10.0, 5 + noise()});
    }
    cases.push_back(strip);
    // Teeth standing on one line: cutting them off first lines up their feet.
    Polygon comb{"teeth on a line", {{{0, 0}, {10, 0}, {10, 1}}}};
    for (int k = 4; k >= 0; --k) {
        comb.loops[0].insert(comb.loops[0].end(), {{2 * k + 1.5, 1}, {2 * k + 1.5, 3}, {2 * k + 0.5, 3}, {2 * k + 0.5, 1}});
    }
    comb.loops[0].push_back({0, 1});
    cases.push_back(comb);
    for (const Polygon& polygon : cases) {
        // Each both ways round and from every start: the cut meets the
        // corners in another order.
        Polygon turned = polygon;
        for (int way = 0; way < 2; ++way) {
            for (auto& loop : turned.loops) {
                std::reverse(loop.begin(), loop.end());
            }
            for (std::size_t start = 0; start < std::min<std::size_t>(turned.loops[0].size(), 8); ++start) {
                std::rotate(turned.loops[0].begin(), turned.loops[0].begin() + 1, turned.loops[0].end());
                CheckTriangulation(turned, PointCount(turned) + 2 * (turned.loops.size() - 1) - 2);
            }
        }
    }
}

TEST(Triangulate, FaceInATiltedPlaneIsCounterClockwiseFromTheFront)
{
    sk::Face face;
    // A square with a hole in the plane x + y + z = 3, outline counter-clockwise
    // around (1, 1, 1).
    const sk::Point3 u = sk::Point3{1, -1, 0} * (1 / std::sqrt(2.0));
    const sk::Point3 n = sk::Point3{1, 1, 1} * (1 / std::sqrt(3.0));
    const sk::Point3 v = sk::Cross(n, u);
    const sk::Point3 c{1, 1, 1};
    auto at = [&](double a, double b) { return c + u * a + v * b; };
    face.outer = {at(-2, -2), at(2, -2), at(2, 2), at(-2, 2)};
    face.inner = {{at(-1, -1), at(-1, 1), at(1, 1), at(1, -1)}};
    const sk::Point3 normal = sk::FaceNormal(face);
    EXPECT_NEAR(sk::Length(normal - n), 0, 1e-12);
    std::vector<std::uint32_t> indices;
    ASSERT_TRUE(sk::TriangulateFace(face, normal, indices));
    ASSERT_EQ(indices.size(), 3u * 8);
    std::vector<sk::Point3> all = face.outer;
    all.insert(all.end(), face.inner[0].begin(), face.inner[0].end());
    double area = 0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const sk::Point3 cross = sk::Cross(all[indices[t + 1]] - all[indices[t]], all[indices[t + 2]] - all[indices[t]]);
        EXPECT_GT(sk::Dot(cross, normal), 0.0);
        area += 0.5 * sk::Length(cross);
    }
    EXPECT_NEAR(area, sk::FaceArea(face), 1e-9);
    EXPECT_NEAR(area, 16 - 4, 1e-9);
}

// A strip's end as read from a file: corner 0 stands 0.0012 from corner 6
// and just off the line from 6 to 1 (a sine of 3e-5), and 6 lies 0.0003
// off the plane. Cut as a fan from 6, the sliver (6, 0, 1) would stand
// across the face in space, facing sideways. No triangle may lean that far.
TEST(Triangulate, ThinFaceOffItsPlaneGivesNoTriangleStandingAcrossIt)
{
    sk::Face face;
    face.outer = {{0, 2.3, 0},        {0, 0, 0},         {0.2, 0, 0},
                  {0.2, 2.3, 0},      {0.2, 2.301, 0},   {0.198, 2.301, 0},
                  {4e-8, 2.3012, 0.0003}};
    const sk::Point3 normal{0, 0, 1};
    // Each corner first, both ways round.
    for (int way = 0; way < 2; ++way) {
        for (std::size_t start = 0; start < face.outer.size(); ++start) {
            std::vector<std::uint32_t> indices;
            ASSERT_TRUE(sk::TriangulateFace(face, way == 0 ? normal : normal * -1.0, indices));
            ASSERT_EQ(indices.size(), 3 * (face.outer.size() - 2));
            for (std::size_t t = 0; t < indices.size(); t += 3) {
                const sk::Point3 cross = sk::Cross(face.outer[indices[t + 1]] - face.outer[indices[t]],
                                                   face.outer[indices[t + 2]] - face.outer[indices[t]]);
                // Within 80 degrees of the face's normal.
                EXPECT_GT(std::fabs(sk::Dot(cross, normal)), 0.17 * sk::Length(cross)) << way << " " << start;
            }
            std::rotate(face.outer.begin(), face.outer.begin() + 1, face.outer.end());
        }
        std::reverse(face.outer.begin(), face.outer.end());
    }
}

// A thin loop crossing itself between corners: edges 2-3 and 4-0 cross,
// and no ear is left where they meet. The triangle cut there spans the
// crossing, wound partly each way; it still faces the front.
TEST(Triangulate, LoopCrossingItselfBetweenCornersGivesNoBackwardTriangle)
{
    std::vector<Point2> loop = {{-34, 0}, {-33.6, 12}, {0, 544}, {-39.4, 1134}, {-32.1, 1040}};
    const std::vector<std::size_t> sizes = {loop.size()};
    for (int way = 0; way < 2; ++way) {
        for (std::size_t start = 0; start < loop.size(); ++start) {
            double signedArea = 0;
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const Point2& a = loop[i];
                const Point2& b = loop[(i + 1) % loop.size()];
                signedArea += a.x * b.y - a.y * b.x;
            }
            std::vector<std::uint32_t> indices;
            ASSERT_TRUE(sk::TriangulatePolygon(loop, sizes, indices));
            ASSERT_EQ(indices.size(), 3 * (loop.size() - 2));
            for (std::size_t t = 0; t < indices.size(); t += 3) {
                const Point2& a = loop[indices[t]];
                const Point2& b = loop[indices[t + 1]];
                const Point2& c = loop[indices[t + 2]];
                const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                EXPECT_GT(turn * signedArea, 0.0) << way << " " << start << ": triangle " << t / 3;
            }
            std::rotate(loop.begin(), loop.begin() + 1, loop.end());
        }
        std::reverse(loop.begin(), loop.end());
    }
}

// Input that is not a simple polygon still ends with the right count.
TEST(Triangulate, TangledInputEndsWithTheRightCount)
{
    const std::vector<std::vector<Point2>> tangles = {
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},                          // bow tie
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}},                          // all on a line
        {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {9, 9}, {9, 8}, {8, 9}},  // "hole" outside
    };
    const std::vector<std::vector<std::size_t>> sizes = {{4}, {4}, {4, 3}};
    for (std::size_t k = 0; k < tangles.size(); ++k) {
        std::vector<std::uint32_t> indices;
        ASSERT_TRUE(sk::TriangulatePolygon(tangles[k], sizes[k], indices));
        EXPECT_EQ(indices.size(), 3 * (tangles[k].size() + 2 * (sizes[k].size() - 1) - 2));
    }
    std::vector<std::uint32_t> indices;
    const std::vector<Point2> two = {{0, 0}, {1, 0}};
    const std::vector<std::size_t> twoSizes = {2};
    EXPECT_FALSE(sk::TriangulatePolygon(two, twoSizes, indices));
    EXPECT_TRUE(indices.empty());
}

} // namespace

namespace {

// Large tangled input must not take quadratic time: a zigzag crossing itself
// everywhere, a face of very many holes, and very many holes meeting at one
// point.
TEST(Triangulate, LargeTangledInputFinishes)
{
    std::vector<Point2> zigzag;
    const std::size_t n = 200000;
    for (std::size_t i = 0; i < n; ++i) {
        zigzag.push_back({static_cast<double>(i % 1000), static_cast<double>((i * 7919) % 1000)});
    }
    std::vector<std::uint32_t> indices;
    const std::vector<std::size_t> sizes = {n};
    ASSERT_TRUE(sk::TriangulatePolygon(zigzag, sizes, indices));
    EXPECT_EQ(indices.size(), 3 * (n - 2));

    std::vector<Point2> holed = {{0, 0}, {1e6, 0}, {1e6, 1e6}, {0, 1e6}};
    std::vector<std::size_t> holeSizes = {4};
    for (int i = 0; i < 30000; ++i) {
        const double x = 10.0 + (i % 300) * 3000.0;
        const double y = 10.0 + (i / 300) * 3000.0;
        holed.insert(holed.end(), {{x, y}, {x, y + 5}, {x + 5, y + 5}});
        holeSizes.push_back(3);
    }
    indices.clear();
    ASSERT_TRUE(sk::TriangulatePolygon(holed, holeSizes, indices));
    EXPECT_EQ(indices.size(), 3 * (holed.size() + 2 * (holeSizes.size() - 1) - 2));

    // A fan of thin holes all touching one corner of the outline.
    std::vector<Point2> fan = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::vector<std::size_t> fanSizes = {4};
    const int blades = 50000;
    for (int i = 0; i < blades; ++i) {
        const double a0 = (i + 0.2) / blades * std::numbers::pi / 2;
        const double a1 = (i + 0.8) / blades * std::numbers::pi / 2;
        fan.insert(fan.end(), {{0, 0}, {50 * std::cos(a1), 50 * std::sin(a1)}, {50 * std::cos(a0), 50 * std::sin(a0)}});
        fanSizes.push_back(3);
    }
    indices.clear();
    ASSERT_TRUE(sk::TriangulatePolygon(fan, fanSizes, indices));
    EXPECT_EQ(indices.size(), 3 * (fan.size() - 2));
}

} // namespace

namespace {

// Random simple polygons: star-shaped outlines, thin zigzag sheets, and
// outlines with holes, squeezed, scaled and placed in 3D planes.
class RandomPolygons {
public:
    explicit RandomPolygons(std::uint64_t seed) : m_random(seed) {}

    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }

    // A loop around (cx, cy) whose radius wanders between rMin and rMax.
    std::vector<Point2> Star(double cx, double cy, double rMin, double rMax, int n, bool clockwise)
    {
        std::vector<Point2> loop;
        for (int i = 0; i < n; ++i) {
            const double a = (i + 0.6 * (Uniform() - 0.5)) * 2 * std::numbers::pi / n;
            const double r = rMin + (rMax - rMin) * Uniform();
            loop.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        if (clockwise) {
            std::reverse(loop.begin(), loop.end());
        }
        return loop;
    }

    // A zigzag line and the same line lifted by `thickness`: a bent sheet.
    std::vector<Point2> Sheet(int n, double thickness)
    {
        std::vector<Point2> bottom;
        double x = 0;
        for (int i = 0; i < n; ++i) {
            x += 0.01 + Uniform();
            bottom.push_back({x, (Uniform() - 0.5) * 20});
        }
        std::vector<Point2> loop = bottom;
        for (auto it = bottom.rbegin(); it != bottom.rend(); ++it) {
            loop.push_back({it->x, it->y + thickness});
        }
        return loop;
    }

    std::vector<std::vector<Point2>> Next(int kind)
    {
        std::vector<std::vector<Point2>> loops;
        if (kind == 0) {
            loops.push_back(Star(0, 0, 0.05 + 0.9 * Uniform(), 1, 3 + static_cast<int>(Uniform() * 60), Uniform() < 0.5));
        } else if (kind == 1) {
            loops.push_back(Sheet(2 + static_cast<int>(Uniform() * 30), std::pow(10, -1 - 4 * Uniform())));
        } else {
            // Holes well inside the outline's inner radius, clear of each other.
            loops.push_back(Star(0, 0, 0.9, 1, 12 + static_cast<int>(Uniform() * 40), false));
            const int holes = 1 + static_cast<int>(Uniform() * 4);
            for (int h = 0; h < holes; ++h) {
                loops.push_back(Star(-0.5 + 0.35 * h, (Uniform() - 0.5) * 0.5, 0.02, 0.15,
                                     3 + static_cast<int>(Uniform() * 10), Uniform() < 0.7));
            }
        }
        // Squeezed along one axis (down to a thousandth), turned and scaled.
        const double scale = std::pow(10, -3 + 6 * Uniform());
        const double squeeze = Uniform() < 0.3 ? std::pow(10, -3 * Uniform()) : 1.0;
        const double turn = Uniform() * 2 * std::numbers::pi;
        for (auto& loop : loops) {
            for (Point2& p : loop) {
                const double x = p.x * scale;
                const double y = p.y * scale * squeeze;
                p = {x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)};
            }
        }
        return loops;
    }

private:
    std::mt19937_64 m_random;
};

double Orientation(const Point2& a, const Point2& b, const Point2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether segments ab and cd cross at a point inside both.
bool SegmentsCross(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    const double d1 = Orientation(a, b, c);
    const double d2 = Orientation(a, b, d);
    const double d3 = Orientation(c, d, a);
    const double d4 = Orientation(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Every random polygon, put in a random plane in 3D, is covered exactly by
// its triangles: all face the front, their areas add up to the polygon's,
// each lies inside it, none crosses an edge, and every vertex is used.
TEST(Triangulate, RandomPolygonsAreCoveredExactly)
{
    RandomPolygons random(20261213);
    for (int i = 0; i < 3000; ++i) {
        const int kind = i % 3;
        const auto loops = random.Next(kind);
        SCOPED_TRACE("polygon " + std::to_string(i) + ", kind " + std::to_string(kind));
        // A random orthonormal frame (u, v, n) and a far-away origin.
        const sk::Point3 axis{random.Uniform() - 0.5, random.Uniform() - 0.5, random.Uniform() - 0.5};
        const sk::Point3 n = axis * (1 / sk::Length(axis));
        const sk::Point3 helper = std::fabs(n.x) < 0.5 ? sk::Point3{1, 0, 0} : sk::Point3{0, 1, 0};
        sk::Point3 u = sk::Cross(helper, n);
        u = u * (1 / sk::Length(u));
        const sk::Point3 v = sk::Cross(n, u);
        const sk::Point3 origin{random.Uniform() * 100, random.Uniform() * 100, random.Uniform() * 100};
        auto place = [&](const std::vector<Point2>& loop) {
            std::vector<sk::Point3> out;
            for (const Point2& p : loop) {
                out.push_back(origin + u * p.x + v * p.y);
            }
            return out;
        };
        sk::Face face;
        face.outer = place(loops[0]);
        for (std::size_t h = 1; h < loops.size(); ++h) {
            face.inner.push_back(place(loops[h]));
        }
        std::vector<Point2> points;
        for (const auto& loop : loops) {
            points.insert(points.end(), loop.begin(), loop.end());
        }
        std::vector<std::uint32_t> indices;
        const sk::Point3 normal = sk::FaceNormal(face);
        ASSERT_TRUE(sk::TriangulateFace(face, normal, indices));
        ASSERT_EQ(indices.size(), 3 * (points.size() + 2 * (loops.size() - 1) - 2));

        double extent = 0;
        for (const Point2& p : points) {
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
        }
        double expected = std::fabs(SignedArea(loops[0]));
        for (std::size_t h = 1; h < loops.size(); ++h) {
            expected -= std::fabs(SignedArea(loops[h]));
        }
        // The 3D points carry rounding of the origin's size into the plane.
        const double slack = 1e-12 * (extent + 100) * extent * static_cast<double>(points.size());
        double sum = 0;
        std::vector<int> used(points.size(), 0);
        for (std::size_t t = 0; t < indices.size(); t += 3) {
            const Point2& a = points[indices[t]];
            const Point2& b = points[indices[t + 1]];
            const Point2& c = points[indices[t + 2]];
            const double area = 0.5 * Orientation(a, b, c) * (sk::Dot(sk::Cross(u, v), normal) > 0 ? 1 : -1);
            ASSERT_GT(area, -slack) << "triangle " << t / 3 << " faces the back";
            sum += std::fabs(area);
            for (int k = 0; k < 3; ++k) {
                used[indices[t + k]] = 1;
            }
            const Point2 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
            if (std::fabs(area) > slack) {
                EXPECT_TRUE(InsideFace(loops, centre)) << "triangle " << t / 3 << " lies outside";
            }
            // No edge of the triangle crosses an edge of the polygon.
            std::size_t first = 0;
            for (const auto& loop : loops) {
                for (std::size_t k = 0; k < loop.size(); ++k) {
                    const Point2& p = loop[k];
                    const Point2& q = loop[(k + 1) % loop.size()];
                    ASSERT_FALSE(SegmentsCross(a, b, p, q) || SegmentsCross(b, c, p, q) || SegmentsCross(c, a, p, q))
                        << "triangle " << t / 3 << " crosses the edge from point " << first + k;
                }
                first += loop.size();
            }
        }
        EXPECT_NEAR(sum, expected, slack) << "triangles overlap or leave a gap";
        EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0) << "a vertex was left out";
    }
}

} // namespace

namespace {

// Winding number of a closed loop around p.
int Winding(const std::vector<Point2>& loop, const Point2& p)
{
    int winding = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point2& a = loop[i];
        const Point2& b = loop[(i + 1) % loop.size()];
        if (a.y <= p.y) {
            if (b.y > p.y && Orientation(a, b, p) > 0) {
                ++winding;
            }
        } else if (b.y <= p.y && Orientation(a, b, p) < 0) {
            --winding;
        }
    }
    return winding;
}

// A hat-section profile of thin sheet from a user's file. Its loop crosses
// itself twice within 0.005 inch, so the flanges wind against the rest: the
// triangles cover every part the loop winds around once, all facing the
// front, and none of the hollow inside the hat.
TEST(Triangulate, ThinFaceCrossingItselfIsCoveredOnce)
{
    const std::string path = sktest::SharedModelPath("thin_concave_face.json");
    if (path.empty()) {
        GTEST_SKIP() << "shared model fixtures are not available";
    }
    const sk::LoadResult loaded = sk::LoadModelFile(path);
    ASSERT_TRUE(loaded.model) << loaded.error;
    const sk::Face& face = loaded.model->entities[0].faces.at(0);
    const sk::Point3 normal = sk::FaceNormal(face);
    std::vector<std::uint32_t> indices;
    ASSERT_TRUE(sk::TriangulateFace(face, normal, indices));
    ASSERT_EQ(indices.size(), 3 * (face.outer.size() - 2));

    // The face lies in y = 0; (x, z) are its plane coordinates.
    std::vector<Point2> loop;
    for (const sk::Point3& p : face.outer) {
        ASSERT_EQ(p.y, 0.0);
        loop.push_back({p.x, p.z});
    }
    double area = 0;
    std::vector<int> used(loop.size(), 0);
    std::vector<std::array<Point2, 3>> triangles;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const sk::Point3 cross = sk::Cross(face.outer[indices[t + 1]] - face.outer[indices[t]],
                                           face.outer[indices[t + 2]] - face.outer[indices[t]]);
        EXPECT_GT(sk::Dot(cross, normal), 0.0) << "triangle " << t / 3 << " faces the back";
        area += 0.5 * sk::Length(cross);
        std::array<Point2, 3> triangle;
        for (int k = 0; k < 3; ++k) {
            used[indices[t + k]] = 1;
            triangle[k] = loop[indices[t + k]];
        }
        triangles.push_back(triangle);
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0) << "a vertex was left out";
    // Without a point where the edges cross, slivers next to the crossings
    // may lie outside or overlap a neighbour; they stay below 0.1 % of the area.
    double astray = 0;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const auto& [a, b, c] = triangles[t];
        const Point2 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
        bool overlaps = false;
        for (std::size_t o = 0; o < triangles.size(); ++o) {
            overlaps = overlaps || (o != t && StrictlyInside(triangles[o][0], triangles[o][1], triangles[o][2], centre));
        }
        if (Winding(loop, centre) == 0 || overlaps) {
            astray += 0.5 * std::fabs(Orientation(a, b, c));
        }
    }
    EXPECT_LT(astray, 0.001 * area);
    // The area the loop winds around, measured on a fine grid: the hat's
    // walls and top (0.0678 in²) and its flanges (0.0256 in²).
    double low = 0.0, high = 3.0017, bottom = 0.0, top = 1.5748;
    const int steps = 2000;
    double covered = 0;
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            const Point2 p{low + (high - low) * (i + 0.5) / steps, bottom + (top - bottom) * (j + 0.5) / steps};
            covered += Winding(loop, p) != 0 ? 1 : 0;
        }
    }
    covered *= (high - low) * (top - bottom) / (static_cast<double>(steps) * steps);
    EXPECT_NEAR(area, covered, 0.01 * covered);
    EXPECT_NEAR(area, 0.0934, 0.001);
}

} // namespace
