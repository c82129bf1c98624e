// Files of a furniture library saved by SketchUp 2016: the object-archive
// variants they hold (images stored as BMP files, colour attributes, guides
// with a four-byte tail, texture placements that cannot be inverted) read
// whole; damaged copies show the rules for what cannot be used. Their
// conversion is checked with the other users' models (ConversionTest).
#include "ModelReferences.h"
#include "SkpTestSupport.h"

#include "sketchup/read/skp/LegacyReader.h"
#include "sketchup/read/skp/SkpDetails.h"
#include "sketchup/read/skp/SkpHeader.h"
#include "sketchup/read/skp/SkpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* file;
    std::size_t faces, textured;
    std::size_t degenerate;  // texture placements that cannot be inverted
    bool offPlane;           // holds faces a little off their plane
};

const Case kCases[] = {
    {"ornato_Copos.skp", 191, 4, 0, false},                  // a texture stored as a BMP file
    {"more/ornato_Cesto_Toalhas.skp", 1829, 3, 0, false},    // the same, 256 x 256
    {"ornato_Luminaria_5.skp", 89, 1, 0, false},             // a colour attribute
    {"ornato_Luminaria_Fluorescente.skp", 120, 1, 0, false}, // guides
    {"ornato_Plafon_Quadrado.skp", 94, 2, 0, false},         // guides
    {"ornato_Monocomando_1.skp", 270, 1, 1, true},
    {"more/ornato_Perfumes.skp", 3159, 6, 0, true},  // four projective placements of a label
    {"more/ornato_Torneira_2.skp", 1281, 1, 3, false},
    {"ornato_Poltrona_1.skp", 414, 0, 0, true},
    {"more/ornato_Cadeira_escritorio_1.skp", 3592, 0, 0, true},
    {"more/ornato_Colcha_Casal.skp", 4430, 3, 0, true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

sk::skp::RawModel ReadRaw(const std::vector<std::uint8_t>& bytes)
{
    sk::skp::SkpHeader header = sk::skp::ReadSkpHeader(bytes.data(), bytes.size());
    sk::skp::RawModel raw;
    sk::skp::ReadLegacySkp(bytes.data(), bytes.size(), header.body, header.major, raw);
    return raw;
}

class Library2016 : public testing::TestWithParam<Case> {};

TEST_P(Library2016, ReadsThrough)
{
    const Case& c = GetParam();
    SKP_WORLD_OR_SKIP(bytes, c.file);
    sk::skp::RawModel raw;
    ASSERT_NO_THROW(raw = ReadRaw(bytes));
    const sk::skp::SkpCounts counts = sk::skp::CountRaw(raw);
    EXPECT_EQ(counts.faces, c.faces);
    EXPECT_EQ(counts.texturedMaterials, c.textured);
    EXPECT_EQ(raw.skipped[sk::SkipReason::PlacementDegenerate], c.degenerate);
    EXPECT_EQ(raw.skipped.Total(), c.degenerate);

    sk::Model model;
    std::string error;
    ASSERT_TRUE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) << error;
    for (const sk::Material& m : model.materials) {
        if (m.texture) {
            EXPECT_GT(m.texture->pixelWidth, 0);  // an image the converter can decode
            EXPECT_GT(m.texture->pixelHeight, 0);
        }
    }
    EXPECT_EQ(test_support::CheckReferences(model), "");
    // Faces a little off their plane are kept with the plane the file stored
    // (other files hold such faces too, just less far off).
    std::size_t withPlane = 0;
    for (const sk::Entities& list : model.entities) {
        for (const sk::Face& face : list.faces) {
            withPlane += face.plane ? 1 : 0;
        }
    }
    if (c.offPlane) {
        EXPECT_GT(withPlane, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Library2016, testing::ValuesIn(kCases), [](const testing::TestParamInfo<Case>& info) {
    std::string name = fs::path(info.param.file).stem().string();
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

std::size_t Find(const std::vector<std::uint8_t>& bytes, std::string_view pattern)
{
    auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end(),
                          [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
    return static_cast<std::size_t>(it - bytes.begin());
}

TEST(Library2016, StoredImageIsTakenByItsContent)
{
    SKP_WORLD_OR_SKIP(original, "ornato_Copos.skp");
    // The format number before the stored BMP file, and the file's own signature.
    const std::size_t bmp = Find(original, std::string("\x02\0\0\0\xDE\x33\0\0BM", 10));
    ASSERT_LT(bmp, original.size());
    struct Variant {
        const char* what;
        std::uint8_t format;
        char signature;
        std::size_t textured, unknown;
    };
    const Variant variants[] = {
        {"as stored", 2, 'B', 4, 0},
        {"another format number", 3, 'B', 4, 0},
        {"content not an image", 2, 'X', 3, 1},
        {"neither", 9, 'X', 3, 1},
    };
    for (const Variant& v : variants) {
        std::vector<std::uint8_t> bytes = original;
        bytes[bmp] = v.format;
        bytes[bmp + 8] = static_cast<std::uint8_t>(v.signature);
        sk::Model model;
        sk::skp::SkpCounts counts;
        std::string error;
        ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &counts)) << v.what << ": " << error;
        EXPECT_EQ(counts.texturedMaterials, v.textured) << v.what;
        EXPECT_EQ(counts.skipped[sk::SkipReason::ImageUnknownFormat], v.unknown) << v.what;
        EXPECT_EQ(counts.skipped.Total(), v.unknown) << v.what;
        // The material stays, with its colour.
        EXPECT_EQ(counts.materials, 5u) << v.what;
    }
}

TEST(Library2016, AttributeOfUnknownTypeIsPassedOverToTheNextKey)
{
    SKP_WORLD_OR_SKIP(original, "ornato_Luminaria_5.skp");
    // "light-color" holds a colour (type 8), "light-power" after it a double (6),
    // the last value of its dictionary.
    const std::size_t colour = Find(original, skptest::Utf16("light-color")) + 22;
    const std::size_t power = Find(original, skptest::Utf16("light-power")) + 22;
    ASSERT_LT(power, original.size());
    ASSERT_EQ(original[colour], 8);
    ASSERT_EQ(original[power], 6);
    for (std::size_t at : {colour, power}) {
        std::vector<std::uint8_t> bytes = original;
        bytes[at] = 99;
        sk::Model model;
        sk::skp::SkpCounts counts;
        std::string error;
        ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &counts)) << at << ": " << error;
        EXPECT_EQ(counts.skipped[sk::SkipReason::AttributeUnknownType], 1u);
        EXPECT_EQ(counts.skipped.Total(), 1u);
        EXPECT_EQ(counts.faces, 89u);
    }
    // With nothing readable after it the value's end cannot be found.
    std::vector<std::uint8_t> cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(colour) + 12);
    cut[colour] = 99;
    sk::Model model;
    std::string error;
    EXPECT_FALSE(sk::skp::ReadSkp(cut.data(), cut.size(), model, error));
    EXPECT_NE(error.find("attribute value of unknown type 99"), std::string::npos) << error;
}

} // namespace
