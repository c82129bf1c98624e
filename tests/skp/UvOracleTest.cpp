// Texture coordinates at known points of SketchUp's own test models.
#include "SkpTestSupport.h"

#include "sketchup/api/SketchUpApi.h"
#include "sketchup/read/skp/SkpReader.h"
#include "sketchup/read/skp/TextureMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// A model point and the u, v it must map to; each case is judged with a 1e-4 tolerance after the
// divide by q.
struct UvPoint {
    double x, y, z, u, v;
};

// name becomes the suffix of each generated test name, so it may hold only letters, digits and
// underscores; file is looked up among the shared fixtures.
struct UvCase {
    const char* name;
    const char* file;
    std::vector<UvPoint> points;
};

// All but the last case read this one model, each judged by whichever of its faces maps that
// case's points.
const char* const kVariations = "testup_uv_tile_at_variations_v21.skp";

// In not_positioned, moving 20 along x from (60, 39.3778, 0) to (80, 39.3778, 0) raises u from 3
// to 4, and moving 20 along z raises v from 0 to 1, so one tile spans 20 units each way there.
const std::vector<UvCase> kCases = {
    {"not_positioned", kVariations, {{60, 39.3778, 0, 3, 0}, {80, 39.3778, 0, 4, 0}, {80, 39.3778, 20, 4, 1}, {60, 39.3778, 20, 3, 1}}},
    {"positioned_face_at_origin", kVariations, {{20, 0, 20, 2, 3}, {30, 0, 20, 3, 3}, {30, 0, 40, 3, 4}, {20, 0, 40, 2, 4}}},
    {"reference_point_not_on_face", kVariations, {{20, 0, 20, 2, 3}, {30, 0, 20, 3, 3}, {30, 0, 40, 3, 4}, {20, 0, 40, 2, 4}}},
    {"positioned_face_below_ground", kVariations, {{138.11, 0, -10, 2, 3}, {148.11, 0, -10, 3, 3}, {148.11, 0, 10, 3, 4}, {138.11, 0, 10, 2, 4}}},
    {"positioned_face_not_on_axis", kVariations, {{138.11, 69.6534, -10, 2, 3}, {148.11, 69.6534, -10, 3, 3}, {148.11, 69.6534, 10, 3, 4}, {138.11, 69.6534, 10, 2, 4}}},
    {"skewed", kVariations, {{206.85, 0, 20, 0, 3}, {216.85, 0, 20, 1, 3}, {226.851, 0, 40, 1, 4}, {216.85, 0, 40, 0, 4}}},
    {"distorted_to_parallel", kVariations, {{423.11, 69.6534, -20, 1, 2}, {443.11, 69.6534, -20, 2, 2}, {432.11, 69.6534, 20, 2, 3}, {420.11, 69.6534, 20, 1, 3}}},
    {"distorted_to_face_at_angle", kVariations, {{419.977, 38.2457, -20, -8, 2}, {429.977, 55.5662, -20, -7, 2}, {460.477, 108.394, 20, -7, 3}, {454.477, 98.0014, 20, -8, 3}}},
    {"distorted_to_perpendicular", kVariations, {{453.11, 23.1102, -20, -19, 2}, {453.11, 43.1102, -20, -18, 2}, {453.11, 192.11, 20, -18, 3}, {453.11, 180.11, 20, -19, 3}}},
    {"projected_affine_to_parallel", kVariations, {{298.11, 0, 10, 0, 4}, {308.11, 0, 10, 1, 4}, {308.11, 0, 30, 1, 5}, {298.11, 0, 30, 0, 5}}},
    {"projected_affine_to_at_angle", kVariations, {{338.111, 0, -10, 4, 3}, {348.111, 0, -10, 5, 3}, {348.111, 0, 10, 5, 4}, {338.111, 0, 10, 4, 4}}},
    {"projected_affine_to_perpendicular", kVariations, {{348.111, 0, 10, 5, 4}, {358.111, 0, 10, 6, 4}, {358.111, 0, 30, 6, 5}, {348.111, 0, 30, 5, 5}}},
    {"projected_not_affine_to_parallel", kVariations, {{523.11, 0, -20, 1, 2}, {543.11, 0, -20, 2, 2}, {532.11, 0, 20, 2, 3}, {520.11, 0, 20, 1, 3}}},
    {"projected_not_affine_to_at_angle", kVariations, {{543.11, 0, -20, 2, 2}, {563.11, 0, -20, 3, 2}, {544.11, 0, 20, 3, 3}, {532.11, 0, 20, 2, 3}}},
    {"projected_not_affine_to_perpendicular", kVariations, {{543.11, 0, -20, 2, 2}, {563.11, 0, -20, 3, 2}, {544.11, 0, 20, 3, 3}, {532.11, 0, 20, 2, 3}}},
    {"positioned_stretched", "testup_uv_tile_at_v21.skp", {{20, 40, 0, 1, 3}, {30, 40, 0, 2, 3}, {30, 60, 0, 2, 4}, {20, 60, 0, 1, 4}}},
};

// The points lie on the face's plane, or for projected textures anywhere along
// the projection; faces are known by id only, so the case holds when one
// textured root face maps all four points right.
class UvOracle : public testing::TestWithParam<UvCase> {};

TEST_P(UvOracle, FrontSideMapsPointsToTextureCoordinates)
{
    const UvCase& c = GetParam();
    SKP_FIXTURE_OR_SKIP(bytes, c.file);
    sk::Model model;
    std::string error;
    ASSERT_TRUE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) << error;

    // best starts far above the 1e-4 bound, so the case fails when no textured face is found.
    double best = 1e9;
    // Only entities[0], the top-level collection, is searched; faces inside groups or components
    // are not looked at.
    for (const sk::Face& face : model.entities[0].faces) {
        // Faces with no front material, or whose material has no texture, have no u, v to compare
        // and are passed over.
        if (face.front.material == sk::kNone || !model.materials[face.front.material].texture) {
            continue;
        }
        const sk::Texture& texture = *model.materials[face.front.material].texture;
        // A face without a stored placement falls back to the default one, built from the face
        // normal and the texture's width and height.
        auto map = face.front.placement;
        if (!map) {
            map = sk::skp::DefaultPlacement(skptest::FaceNormal(face), texture.width, texture.height);
        }
        double worst = 0;
        for (const UvPoint& p : c.points) {
            const auto& m = map->map;
            // map is read as a 3-by-4 row-major projective matrix: its rows give s, t and q, each
            // a dot product with (x, y, z, 1).
            double s = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
            double t = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
            double q = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
            // For an affine placement whose third row is 0, 0, 0, 1, q is 1 and s, t are u, v
            // directly; worst keeps the largest error over all points and both coordinates.
            worst = std::max({worst, std::abs(s / q - p.u), std::abs(t / q - p.v)});
        }
        // Keeping the smallest worst error across faces lets any single face that maps all four
        // points satisfy the case.
        best = std::min(best, worst);
    }
    EXPECT_LT(best, 1e-4) << c.name;
}

// The same points through the operations the converter calls.
TEST_P(UvOracle, OperationsGiveTheSameCoordinates)
{
    const UvCase& c = GetParam();
    // The bytes are loaded only to learn whether the fixtures exist; the file itself is opened
    // below by path.
    if (!skptest::LoadFixture(c.file)) {
        GTEST_SKIP() << "shared .skp fixtures are not available";
    }
    std::string path = (std::filesystem::path(skptest::FixtureFolder()) / c.file).string();
    SUModelHandle model{};
    ASSERT_EQ(SUModelCreateFromFile(path.c_str(), &model), SU_OK);
    SUEntitiesHandle entities{};
    ASSERT_EQ(SUModelGetEntities(model, &entities), SU_OK);
    std::size_t count = 0;
    ASSERT_EQ(SUEntitiesGetNumFaces(entities, &count), SU_OK);
    std::vector<SUFaceHandle> faces(count);
    ASSERT_EQ(SUEntitiesGetFaces(entities, count, faces.data(), &count), SU_OK);
    double best = 1e9;
    for (SUFaceHandle face : faces) {
        SUMaterialHandle material{};
        // A failed lookup or a null material handle means no front material, and the face is
        // skipped.
        if (SUFaceGetFrontMaterial(face, &material) != SU_OK || !material.ptr) {
            continue;
        }
        SUUVHelperHandle helper{};
        ASSERT_EQ(SUFaceGetUVHelper(face, true, true, SUTextureWriterHandle{}, &helper), SU_OK);
        double worst = 0;
        for (const UvPoint& p : c.points) {
            SUPoint3D point{p.x, p.y, p.z};
            SUSTQ stq{};
            ASSERT_EQ(SUUVHelperGetFrontUVQ(helper, &point, &stq), SU_OK);
            // Same measure as the test above: s and t divided by q, worst over the points, best
            // over the faces.
            worst = std::max({worst, std::abs(stq.s / stq.q - p.u), std::abs(stq.t / stq.q - p.v)});
        }
        best = std::min(best, worst);
    }
    SUModelRelease(&model);
    EXPECT_LT(best, 1e-4) << c.name;
}

// The generator names each instance after its case, so a failure reads as
// Cases/UvOracle.FrontSideMapsPointsToTextureCoordinates/skewed.
INSTANTIATE_TEST_SUITE_P(Cases, UvOracle, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UvCase>& info) { return std::string(info.param.name); });

} // namespace
