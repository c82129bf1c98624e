// Transforms, texture placement maths and strings on small inputs.
#include "sketchup/model/TextureFrame.h"
#include "sketchup/read/skp/ByteCursor.h"
#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/TextureMapping.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

using sk::skp::SkpError;

TEST(SkpTransform, StoredRowsBecomeColumnsAndTheScaleIsMultipliedIn)
{
    // x' = 2y + 10, y' = 3x + 20, z' = z + 30, all times a uniform 0.5.
    std::array<double, 13> m = {0, 4, 0, 6, 0, 0, 0, 0, 2, 20, 40, 60, 0.5};
    sk::Transform t = sk::skp::MakeTransform(m, 0);
    sk::Transform want = {0, 3, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(t[i], want[i]) << i;
    }
}

TEST(SkpTransform, ZeroScaleOrNonFiniteValuesAreRefused)
{
    std::array<double, 13> m = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_THROW(sk::skp::MakeTransform(m, 0), SkpError);
    m[12] = 1;
    m[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(sk::skp::MakeTransform(m, 0), SkpError);
}

std::array<double, 3> Apply(const sk::TexturePlacement& p, double x, double y, double z)
{
    const auto& m = p.map;
    return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
            m[8] * x + m[9] * y + m[10] * z + m[11]};
}

TEST(SkpPlacement, PositionedSideUsesTheInverseOfItsMatrix)
{
    // The positioned root face of SketchUp's uv_tile_at model, tile 20 inches.
    sk::skp::SideMapping side;
    side.matrix = {0.5, 0, 0, 0, 1, 0, 10, -20, 1};
    side.flags = 1;
    sk::SkipCounts skipped;
    auto p = sk::skp::MakePlacement(side, {0, 0, 1}, 20, 20, skipped);
    ASSERT_TRUE(p);
    auto stq = Apply(*p, 30, 60, 0);
    EXPECT_NEAR(stq[0] / stq[2], 2, 1e-12);
    EXPECT_NEAR(stq[1] / stq[2], 4, 1e-12);
}

TEST(SkpPlacement, DownwardFacesFlipTheirYAxis)
{
    auto up = sk::skp::DefaultPlacement({0, 0, 1}, 10, 10);
    auto down = sk::skp::DefaultPlacement({0, 0, -1}, 10, 10);
    ASSERT_TRUE(up && down);
    EXPECT_NEAR(Apply(*up, 5, 5, 0)[1], 0.5, 1e-12);
    EXPECT_NEAR(Apply(*down, 5, 5, 0)[1], -0.5, 1e-12);
    // A wall facing -Y: x runs along +X, y up.
    auto wall = sk::skp::DefaultPlacement({0, -1, 0}, 10, 10);
    EXPECT_NEAR(Apply(*wall, 10, 0, 0)[0], 1, 1e-12);
    EXPECT_NEAR(Apply(*wall, 0, 0, 10)[1], 1, 1e-12);
}

TEST(SkpPlacement, NoFlagsOrNoTextureMeansTheDefault)
{
    sk::skp::SideMapping side;
    side.matrix = {2, 0, 0, 0, 2, 0, 0, 0, 1};
    sk::SkipCounts skipped;
    EXPECT_FALSE(sk::skp::MakePlacement(side, {0, 0, 1}, 20, 20, skipped));
    side.flags = 1;
    EXPECT_FALSE(sk::skp::MakePlacement(side, {0, 0, 1}, 0, 20, skipped));
    EXPECT_FALSE(skipped.Any());
}

TEST(SkpPlacement, MatrixThatCannotBeInvertedFallsBackToTheDefaultAndIsCounted)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::array<double, 9> matrix;
        std::uint32_t flags;
    };
    const Case cases[] = {
        // Rank one: a 2016 tap model stores rows that are multiples of each other.
        {"rows in proportion", {-0.084, -0.8224, -0.1833, 2.7616, 27.0343, 6.0249, -0.5586, -5.4683, -1.2187}, 1},
        {"two equal columns", {1, 1, 0, 2, 2, 0, 0, 0, 1}, 1},
        {"all zeros", {}, 1},
        {"projected as well", {1, 2, 0, 2, 4, 0, 0, 0, 1}, 3},
        {"not a number", {1, 0, 0, 0, kNaN, 0, 0, 0, 1}, 1},
        {"infinite", {kInf, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        sk::skp::SideMapping side;
        side.matrix = c.matrix;
        side.flags = c.flags;
        sk::SkipCounts skipped;
        EXPECT_FALSE(sk::skp::MakePlacement(side, {0, 0, 1}, 20, 20, skipped)) << c.what;
        EXPECT_EQ(skipped[sk::SkipReason::PlacementDegenerate], 1u) << c.what;
        EXPECT_EQ(skipped.Total(), 1u) << c.what;
    }
}

TEST(SkpPlacement, InvertibleMatrixIsKeptWhateverTheSizeOfItsNumbers)
{
    // Singularity is judged against the size of the numbers that scale the
    // map, not absolutely, and not against the texture origin (m6, m7).
    const std::array<double, 9> matrices[] = {
        {1e-5, 0, 0, 0, 1e-5, 0, 0, 0, 1e-5},
        // A terrain side: a turned unit matrix, its origin 1.9 km out.
        {-0.0436193873653360, 0.999048221581858, 0, -0.999048221581858, -0.0436193873653360, 0, 74092.2734999798,
         -19102.5615531011, 1},
    };
    for (const auto& m : matrices) {
        sk::skp::SideMapping side;
        side.matrix = m;
        side.flags = 1;
        sk::SkipCounts skipped;
        const auto placement = sk::skp::MakePlacement(side, {1, 0, 0}, 20, 20, skipped);
        ASSERT_TRUE(placement) << m[6];
        EXPECT_FALSE(skipped.Any()) << m[6];
    }
}

TEST(SkpPlacement, DefaultProjectionIsTheModelsFrame)
{
    // Stored placements and sides without one must agree on the frame, also
    // for faces that lean too little to count.
    const sk::Point3 normals[] = {{0, 0, 1}, {0, 7.62e-11, 1}, {0, 1e-6, -1}, {0.6, 0, 0.8}, {0, -1, 0}};
    for (const sk::Point3& n : normals) {
        auto placed = sk::skp::DefaultPlacement(n, 10, 20);
        ASSERT_TRUE(placed);
        const sk::TextureMap model = sk::DefaultTextureMap(n, 10, 20);
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_NEAR(placed->map[i], model[i], 1e-15) << n.y << " " << i;
        }
    }
}

std::u16string ReadString(const std::vector<std::uint8_t>& bytes)
{
    sk::skp::ByteCursor in(bytes.data(), bytes.size());
    return sk::skp::ReadMfcString(in);
}

TEST(SkpMfcString, AllThreeLengthFormsAndTheirLimits)
{
    EXPECT_EQ(ReadString({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0}), u"hi");
    EXPECT_EQ(ReadString({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 'x', 0}), u"x");
    EXPECT_EQ(ReadString({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}), u"");
    EXPECT_THROW(ReadString({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i'}), SkpError);          // cut short
    EXPECT_THROW(ReadString({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), SkpError);  // huge
    EXPECT_THROW(ReadString({0xFF, 0xFF, 0xFF, 0x00}), SkpError);                       // no marker
}

TEST(SkpMfcString, SkippedStringsKeepTheSameLimits)
{
    std::vector<std::uint8_t> two = {0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 'h', 0, 'i', 0, 0xAA};
    sk::skp::ByteCursor in(two.data(), two.size());
    EXPECT_EQ(sk::skp::SkipMfcString(in), 2u);
    EXPECT_EQ(in.pos(), 10u);
    std::vector<std::uint8_t> cut = {0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i'};
    sk::skp::ByteCursor cutIn(cut.data(), cut.size());
    EXPECT_THROW(sk::skp::SkipMfcString(cutIn), SkpError);
    std::vector<std::uint8_t> huge = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    sk::skp::ByteCursor hugeIn(huge.data(), huge.size());
    EXPECT_THROW(sk::skp::SkipMfcString(hugeIn), SkpError);
}

TEST(SkpByteCursor, CountsBeyondTheBytesLeftAreRefused)
{
    std::vector<std::uint8_t> bytes = {3, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    sk::skp::ByteCursor fits(bytes.data(), bytes.size());
    EXPECT_EQ(fits.count(2, "item"), 3u);  // exactly the 6 bytes left
    bytes[0] = 4;
    sk::skp::ByteCursor over(bytes.data(), bytes.size());
    EXPECT_THROW(over.count(2, "item"), SkpError);
}

} // namespace
