// Triangulation: P + 2H - 2 triangles, counter-clockwise, areas adding up to
// the polygon's, none flat, for convex, concave and holed outlines.
#include "sketchup/FaceGeometry.h"
#include "sketchup/Triangulate.h"
#include "sketchup/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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

// Triangulates and checks the count, the winding, the area sum, that every
// vertex is used and, for small faces, that each triangle lies in the face
// and no two overlap.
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
    const std::vector<Touching> cases = {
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
    };
    for (const Touching& c : cases) {
        const std::size_t holes = c.polygon.loops.size() - 1;
        CheckTriangulation(c.polygon, PointCount(c.polygon) + 2 * (holes - c.joinedAtAPoint) - 2);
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
