// The users' own models open, each with what the reader had to leave out
// (README.md beside this file explains every count that is not zero).
#include "SkpTestSupport.h"

#include "sketchup/model/FaceGeometry.h"
#include "sketchup/model/Triangulate.h"
#include "sketchup/model/Vector3.h"
#include "sketchup/read/skp/SkpDetails.h"
#include "sketchup/read/skp/SkpReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// Left out of each file, as "SkipCounts::Describe" words it; files not listed
// lose nothing.
const std::map<std::string, std::string> kSkipped = {
    {"more/ornato_Torneira_2.skp", "3 texture placements (degenerate)"},
    {"ornato_Monocomando_1.skp", "1 texture placement (degenerate)"},
};

// Whether two edges of the face's loops cross, seen along the normal.
bool LoopsCross(const sk::Face& face, const sk::Point3& normal)
{
    const sk::Point3 axis = std::fabs(normal.x) < 0.9 ? sk::Point3{1, 0, 0} : sk::Point3{0, 1, 0};
    const sk::Point3 u = sk::Cross(axis, normal);
    const sk::Point3 v = sk::Cross(normal, u);
    struct Edge {
        double ax, ay, bx, by;
    };
    std::vector<Edge> edges;
    auto add = [&](const std::vector<sk::Point3>& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const sk::Point3& a = loop[i];
            const sk::Point3& b = loop[(i + 1) % loop.size()];
            edges.push_back({sk::Dot(a, u), sk::Dot(a, v), sk::Dot(b, u), sk::Dot(b, v)});
        }
    };
    add(face.outer);
    for (const auto& hole : face.inner) {
        add(hole);
    }
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const Edge& e = edges[i];
            const Edge& f = edges[j];
            if (side(e.ax, e.ay, e.bx, e.by, f.ax, f.ay) * side(e.ax, e.ay, e.bx, e.by, f.bx, f.by) < 0 &&
                side(f.ax, f.ay, f.bx, f.by, e.ax, e.ay) * side(f.ax, f.ay, f.bx, f.by, e.bx, e.by) < 0) {
                return true;
            }
        }
    }
    return false;
}

// Faces whose triangles do not cover exactly their polygon in its plane: the
// triangles' areas there add up to more or less than the face's, or some
// turn the wrong way. A loop that crosses itself has parts wound against the
// rest; each part is covered once, so only the turn is judged there.
std::string BadlyCutFaces(const sk::Model& model)
{
    std::string bad;
    std::vector<std::uint32_t> indices;
    std::vector<sk::Point3> points;
    for (std::size_t e = 0; e < model.entities.size(); ++e) {
        const auto& faces = model.entities[e].faces;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const sk::Face& face = faces[f];
            const sk::Point3 normal = sk::FaceNormal(face);
            points.assign(face.outer.begin(), face.outer.end());
            for (const auto& hole : face.inner) {
                points.insert(points.end(), hole.begin(), hole.end());
            }
            indices.clear();
            if (!sk::TriangulateFace(face, normal, indices)) {
                bad += " " + std::to_string(e) + "/" + std::to_string(f) + " (not cut)";
                continue;
            }
            // The polygon's area in the same plane.
            double expected = sk::Dot(sk::NewellVector(face.outer), normal) / 2;
            for (const auto& hole : face.inner) {
                expected -= std::fabs(sk::Dot(sk::NewellVector(hole), normal)) / 2;
            }
            double area = 0;
            std::size_t reversed = 0;
            for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
                const sk::Point3 a = points[indices[t]];
                const double turn =
                    sk::Dot(sk::Cross(points[indices[t + 1]] - a, points[indices[t + 2]] - a), normal) / 2;
                area += std::fabs(turn);
                // Flat triangles (points in a line) may turn either way.
                reversed += turn < -1e-9 * expected ? 1 : 0;
            }
            if (reversed != 0 || (std::fabs(area - expected) > 1e-6 * expected && !LoopsCross(face, normal))) {
                bad += " " + std::to_string(e) + "/" + std::to_string(f);
            }
        }
    }
    return bad;
}

TEST(UsersModels, EveryFileOpensWithOnlyTheExplainedElementsLeftOut)
{
    const std::vector<std::string> names = skptest::WorldNames();
    if (names.empty()) {
        GTEST_SKIP() << "the users' models are not available";
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto bytes = skptest::LoadWorld(name);
        ASSERT_TRUE(bytes);
        sk::Model model;
        sk::skp::SkpCounts counts;
        std::string error;
        ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes->data(), bytes->size(), model, error, &counts)) << error;
        auto expected = kSkipped.find(name);
        EXPECT_EQ(counts.skipped.Describe(), expected == kSkipped.end() ? "" : expected->second);
        EXPECT_EQ(BadlyCutFaces(model), "") << "entities/face";
    }
}

TEST(UsersModels, EveryFaceOfTheReaderFixturesIsCutExactly)
{
    const std::vector<std::string> names = skptest::FixtureNames();
    if (names.empty()) {
        GTEST_SKIP() << "shared .skp fixtures are not available";
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto bytes = skptest::LoadFixture(name);
        ASSERT_TRUE(bytes);
        sk::Model model;
        std::string error;
        ASSERT_TRUE(sk::skp::ReadSkp(bytes->data(), bytes->size(), model, error)) << error;
        EXPECT_EQ(BadlyCutFaces(model), "") << "entities/face";
    }
}

} // namespace
