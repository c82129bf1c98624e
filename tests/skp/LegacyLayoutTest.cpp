// Object-archive layouts are chosen by the class versions of the file's
// version map, not by the release the file names.
#include "ModelReferences.h"
#include "SkpTestSupport.h"

#include "sketchup/read/skp/SkpDetails.h"
#include "sketchup/read/skp/SkpReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::size_t FacesRead(const std::vector<std::uint8_t>& bytes, std::string& error)
{
    sk::Model model;
    sk::skp::SkpCounts counts;
    return sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &counts) ? counts.faces : 0;
}

// Reads a users' file whole: the error, empty when it opens; nothing when the
// users' files are absent.
std::optional<std::string> ReadWorld(const char* file, sk::Model& model, sk::skp::SkpCounts& counts)
{
    auto bytes = skptest::LoadWorld(file);
    if (!bytes) {
        return std::nullopt;
    }
    std::string error;
    sk::skp::ReadSkpCounted(bytes->data(), bytes->size(), model, error, &counts);
    return error;
}

// The layouts follow the class versions the file lists, whatever release it
// names: archives of 2017, 2019 and 2020 stamped with a neighbouring release
// read as before.
TEST(LegacyLayout, FollowsTheVersionMapNotTheRelease)
{
    struct Case {
        bool world;
        const char* file;
        const char* version;
        const char* stamped;
    };
    const Case cases[] = {
        {false, "openskp_synthetic_chair_and_table_v17.skp", "{17.0.1}", "{19.0.1}"},
        {false, "openskp_synthetic_chair_and_table_v17.skp", "{17.0.1}", "{20.0.1}"},
        {true, "ornato_Sapata_L_15x15.skp", "{19.3.253}", "{17.3.253}"},
        {true, "ornato_Sapata_L_15x15.skp", "{19.3.253}", "{20.3.253}"},
        {false, "testup_2020_v20.skp", "{20.2.160}", "{19.2.160}"},
        // Lists CComponentInstance 4: its groups stay without a GUID.
        {true, "round3/FRC38072014_Untitled.skp", "{13.0.4812}", "{14.0.4812}"},
    };
    for (const Case& c : cases) {
        auto bytes = c.world ? skptest::LoadWorld(c.file) : skptest::LoadFixture(c.file);
        if (!bytes) {
            GTEST_SKIP() << "shared .skp fixtures are not available";
        }
        std::string error;
        std::size_t faces = FacesRead(*bytes, error);
        ASSERT_TRUE(error.empty()) << c.file << ": " << error;
        auto changed = *bytes;
        ASSERT_TRUE(skptest::Patch(changed, skptest::Utf16(c.version), skptest::Utf16(c.stamped))) << c.file;
        EXPECT_EQ(FacesRead(changed, error), faces) << c.file << " stamped " << c.stamped;
        EXPECT_TRUE(error.empty()) << c.file << " stamped " << c.stamped << ": " << error;
    }
}

// SketchUp 2013 lists CComponentInstance 4: instances, groups and images end
// at their name, with no GUID, while their own classes keep the versions of
// the later files.
TEST(LegacyLayout, Files2013PlaceGroupsWithoutGuid)
{
    struct Case {
        const char* file;
        std::size_t faces, groups, instances;
    };
    const Case cases[] = {
        {"round3/FRC38072014_Untitled.skp", 88, 2, 2},  // a group ending a definition
        {"round3/navxmxp_enclosure_navx-micro_navx-micro.skp", 2686, 38, 64},  // CGroup met before CComponentInstance
        {"round3/navxmxp_enclosure_navx-mxp.skp", 6040, 64, 117},  // images too
        {"round3/FRC38072014_Sketchup_CAD_components_igus_pillow_block_Bearing.skp", 5082, 10, 11},
        // A definition's doubles hold the thumbnail's class tag before the real one.
        {"round3/apartment_apartment.skp", 8431, 108, 377},
    };
    for (const Case& c : cases) {
        sk::Model model;
        sk::skp::SkpCounts counts;
        auto error = ReadWorld(c.file, model, counts);
        if (!error) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
        ASSERT_EQ(*error, "") << c.file;
        EXPECT_EQ(counts.faces, c.faces) << c.file;
        EXPECT_EQ(counts.groupInstances, c.groups) << c.file;
        EXPECT_EQ(counts.componentInstances, c.instances) << c.file;
        EXPECT_EQ(test_support::CheckReferences(model), "") << c.file;
    }
}

// With its flag byte at 1, a 2018 layer list is followed by a second one that
// brings Layer0 as the first object of a declared class: the numbering is
// learnt there, and the drawing elements then name the right layer.
TEST(LegacyLayout, Files2018WithASecondLayerList)
{
    struct Case {
        const char* file;
        std::size_t faces, groups;
        const char16_t* layer;  // the one every face of the top level is on
    };
    const Case cases[] = {
        {"round3/Reno_window.skp", 9, 0, u"Walls"},
        {"round3/Reno_vanity.skp", 41, 2, u"Layer0"},
    };
    for (const Case& c : cases) {
        sk::Model model;
        sk::skp::SkpCounts counts;
        auto error = ReadWorld(c.file, model, counts);
        if (!error) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
        ASSERT_EQ(*error, "") << c.file;
        EXPECT_EQ(counts.faces, c.faces) << c.file;
        EXPECT_EQ(counts.groupInstances, c.groups) << c.file;
        ASSERT_EQ(model.layers.size(), 2u) << c.file;
        EXPECT_EQ(model.layers[0].name, u"Layer0") << c.file;  // read second, kept first
        const sk::Entities& top = model.entities[0];
        for (const sk::Face& face : top.faces) {
            EXPECT_EQ(model.layers[static_cast<std::size_t>(face.layer)].name, c.layer) << c.file;
        }
        EXPECT_EQ(test_support::CheckReferences(model), "") << c.file;
    }
}

// A layer's line style must be one; here the second layer of the part points
// at the first layer instead.
TEST(LegacyLayout, LineStyleThatIsNotOneIsRefused)
{
    auto bytes = skptest::LoadWorld("ornato_Sapata_L_15x15.skp");
    if (!bytes) {
        GTEST_SKIP() << "users' .skp fixtures are not available";
    }
    // Null line style, active layer (object 18), two definitions.
    const std::string tail("\x00\x00\x12\x00\x02\x00\x00\x00\xFF\xFF", 10);
    const std::string changed("\x12\x00\x12\x00\x02\x00\x00\x00\xFF\xFF", 10);
    ASSERT_TRUE(skptest::Patch(*bytes, tail, changed));
    sk::Model model;
    std::string error;
    EXPECT_FALSE(sk::skp::ReadSkp(bytes->data(), bytes->size(), model, error));
    EXPECT_NE(error.find("is CLayer where CCustomLineStyle belongs"), std::string::npos) << error;
}

} // namespace
