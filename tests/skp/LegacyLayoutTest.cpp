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

// Why a read refuses the bytes; empty when they open.
std::string Refusal(const std::vector<std::uint8_t>& bytes)
{
    sk::Model model;
    std::string error;
    return sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error) ? std::string() : error;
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

// What a users' file must read as.
struct FileCounts {
    const char* file;
    std::size_t faces, definitions, groups, instances;
};

// False when the users' files are not at hand.
bool ReadsAs(const FileCounts& c)
{
    sk::Model model;
    sk::skp::SkpCounts counts;
    auto error = ReadWorld(c.file, model, counts);
    if (!error) {
        return false;
    }
    EXPECT_EQ(*error, "") << c.file;
    EXPECT_EQ(counts.faces, c.faces) << c.file;
    EXPECT_EQ(counts.definitions, c.definitions) << c.file;
    EXPECT_EQ(counts.groupInstances, c.groups) << c.file;
    EXPECT_EQ(counts.componentInstances, c.instances) << c.file;
    EXPECT_EQ(test_support::CheckReferences(model), "") << c.file;
    return true;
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
    const FileCounts cases[] = {
        {"round3/FRC38072014_Untitled.skp", 88, 4, 2, 2},  // a group ending a definition
        {"round3/navxmxp_enclosure_navx-micro_navx-micro.skp", 2686, 36, 38, 64},  // CGroup met before CComponentInstance
        {"round3/navxmxp_enclosure_navx-mxp.skp", 6040, 68, 64, 117},  // images too
        {"round3/FRC38072014_Sketchup_CAD_components_igus_pillow_block_Bearing.skp", 5082, 15, 10, 11},
        // A definition's doubles hold the thumbnail's class tag before the real one.
        {"round3/apartment_apartment.skp", 8431, 208, 108, 377},
    };
    for (const FileCounts& c : cases) {
        if (!ReadsAs(c)) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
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

// CText 9 (2013 to 2017), free or pointing at an entity through a path of
// instances, with and without the flag before the text.
TEST(LegacyLayout, TextsFollowTheirLayout)
{
    const FileCounts cases[] = {
        {"round3/SFSASM_test.skp", 0, 5, 0, 5},  // free texts, edges only
        {"round3/6DoFTackingVRH_Model.skp", 134, 1, 0, 1},  // on a vertex, no path
        {"round3/cabinets_cabinets_20Feb.skp", 272, 45, 0, 58},  // paths of one and two instances
        // an instance first written on a text's path, and on a dimension's
        {"round3/sketchup_WWMM_Step_ladder_planter_METRIC.skp", 84, 24, 10, 69},
    };
    for (const FileCounts& c : cases) {
        if (!ReadsAs(c)) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
    }
}

// A text whose class version has no known layout cannot be walked past.
TEST(LegacyLayout, TextOfAnotherVersionIsRefused)
{
    SKP_WORLD_OR_SKIP(original, "round3/SFSASM_test.skp");
    auto bytes = original;
    ASSERT_TRUE(skptest::Patch(bytes, std::string("\x05", 1) + skptest::Utf16("CText") + std::string("\x09\0\0\0", 4),
                               std::string("\x05", 1) + skptest::Utf16("CText") + std::string("\x0A\0\0\0", 4)));
    const std::string error = Refusal(bytes);
    EXPECT_NE(error.find("CText version 10 of unknown layout"), std::string::npos) << error;
}

// The path of a text's attachment holds instances; here its one instance is
// replaced by the entity the text points at.
TEST(LegacyLayout, TextPathThroughSomethingElseIsRefused)
{
    SKP_WORLD_OR_SKIP(original, "round3/cabinets_cabinets_20Feb.skp");
    auto bytes = original;
    // Entity 1751, a null, a path of one: instance 2971.
    const std::string path("\xD7\x06\x00\x00\x01\x00\x00\x00\x9B\x0B", 10);
    const std::string changed("\xD7\x06\x00\x00\x01\x00\x00\x00\xD7\x06", 10);
    ASSERT_TRUE(skptest::Patch(bytes, path, changed));
    const std::string error = Refusal(bytes);
    EXPECT_NE(error.find("where an instance belongs"), std::string::npos) << error;
}

// An entity list is read to its count: guide lines and linear dimensions in
// it are objects like the others, and the faces, instances and groups after
// them belong to the list (a reader that stops at the first guide keeps only
// the numbers in the comments).
TEST(LegacyLayout, EntityListsGoOnPastGuidesAndDimensions)
{
    struct Case {
        const char* file;
        std::size_t faces, instances, groups;
    };
    const Case cases[] = {
        {"round3/wood_smpoly.skp", 8, 0, 3},                         // opens with 4 guide lines: none
        {"round3/miscplans_weight-plate-storage.skp", 0, 14, 0},     // 10 instances
        {"round3/lightdrill_Untitled.skp", 66, 0, 0},                // 19 faces
        {"round3/tsdblog_cabinet.skp", 0, 109, 0},                   // 57 instances, then a dimension
        {"round3/houseofdream_house.skp", 10, 0, 16},                // 1 group
        {"round3/cabinets_cabinets_20Feb.skp", 7, 56, 0},           // 1 instance, of a faceless definition
    };
    for (const Case& c : cases) {
        auto bytes = skptest::LoadWorld(c.file);
        if (!bytes) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
        sk::Model model;
        std::string error;
        ASSERT_TRUE(sk::skp::ReadSkp(bytes->data(), bytes->size(), model, error)) << c.file << ": " << error;
        const sk::Entities& root = model.entities[0];
        EXPECT_EQ(root.faces.size(), c.faces) << c.file;
        EXPECT_EQ(root.instances.size(), c.instances) << c.file;
        EXPECT_EQ(root.groups.size(), c.groups) << c.file;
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
    const std::string error = Refusal(*bytes);
    EXPECT_NE(error.find("is CLayer where CCustomLineStyle belongs"), std::string::npos) << error;
}

// Dimensions are read field by field: their ends may name entities and the
// instances down to them by 32-bit references, or write those objects there
// for the first time; an instance first met on a dimension's path is still
// placed by the entity list that refers to it later.
TEST(LegacyLayout, DimensionsAreFollowedFieldByField)
{
    const FileCounts cases[] = {
        {"round3/sketchup_Bird_Feeder.skp", 107, 0, 0, 0},  // radial dimensions
        {"round3/tsdblog_detailed_stool.skp", 1044, 14, 0, 77},  // an arc's edge first written in a radial one
        {"round3/woodworkingpla_sander_stand.skp", 3655, 91, 38, 86},  // an end on an edge: two entities, two paths
        {"round3/woodworkingpla_table_saw_sled.skp", 5318, 25, 6, 22},  // 2013, references past 0x7FFF
        {"round3/tsdblog_stool.skp", 136, 21, 16, 45},  // an instance first written on a path
        {"round3/tsdblog_cabinet.skp", 536, 32, 0, 130},  // 28 such instances
        {"round3/SketchupAPICWr_models_issue-48.skp", 6348, 11, 3, 5},
        {"round3/kitchen_kitchen.skp", 1225, 73, 72, 2},  // an end's entity first written there
        {"round3/3D_box.skp", 1720, 26, 3, 24},
        {"round3/case_case.skp", 2634, 3, 0, 1},
        {"round3/Innoventions19_Untitled.skp", 352, 2, 10, 0},
    };
    for (const FileCounts& c : cases) {
        if (!ReadsAs(c)) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
    }
}

// A dimension class of a version whose layout we do not know cannot be passed
// over, nor can a path longer than the file.
TEST(LegacyLayout, DimensionsBeyondWhatIsKnownAreRefused)
{
    struct Case {
        std::string from, to;
        const char* error;
    };
    const Case cases[] = {
        {skptest::Utf16("CDimensionRadial") + std::string("\x02\x00", 2),
         skptest::Utf16("CDimensionRadial") + std::string("\x03\x00", 2), "CDimensionRadial version 3 of unknown layout"},
        {skptest::Utf16("CDimensionLinear") + std::string("\x06\x00", 2),
         skptest::Utf16("CDimensionLinear") + std::string("\x07\x00", 2), "CDimensionLinear version 7 of unknown layout"},
        // The first end's entity (object 100), then the count of its path.
        {std::string("\x64\x00\x00\x00\x00\x00\x00\x00", 8), std::string("\x64\x00\x00\x00\xF0\xFF\xFF\x7F", 8),
         "instance path count 2147483632 exceeds the bytes left"},
    };
    for (const Case& c : cases) {
        auto bytes = skptest::LoadWorld("round3/sketchup_Bird_Feeder.skp");
        if (!bytes) {
            GTEST_SKIP() << "users' .skp fixtures are not available";
        }
        ASSERT_TRUE(skptest::Patch(*bytes, c.from, c.to)) << c.error;
        const std::string error = Refusal(*bytes);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Guides, fonts and pictures are read by their fields; a class version other
// than the one those fields belong to is refused by name.
TEST(LegacyLayout, GuidesFontsAndPicturesOfAnotherVersionAreRefused)
{
    struct Case {
        bool world;
        const char* file;
        const char* cls;
        char version, changed;
        const char* error;
    };
    const Case cases[] = {
        {true, "round3/Innoventions19_Untitled.skp", "CConstructionLine", 1, 2, "CConstructionLine version 2 of unknown layout"},
        {true, "round3/Innoventions19_Untitled.skp", "CConstructionPoint", 0, 1, "CConstructionPoint version 1 of unknown layout"},
        {true, "round3/Innoventions19_Untitled.skp", "CSkFont", 1, 2, "CSkFont version 2 of unknown layout"},
        {false, "testup_glued_images_v14.skp", "CImage", 1, 2, "CImage version 2 of unknown layout"},
    };
    for (const Case& c : cases) {
        auto bytes = c.world ? skptest::LoadWorld(c.file) : skptest::LoadFixture(c.file);
        if (!bytes) {
            GTEST_SKIP() << ".skp fixtures are not available";
        }
        // The class's entry in the version map.
        ASSERT_TRUE(skptest::Patch(*bytes, skptest::Utf16(c.cls) + std::string{c.version, 0, 0, 0},
                                   skptest::Utf16(c.cls) + std::string{c.changed, 0, 0, 0}))
            << c.error;
        const std::string error = Refusal(*bytes);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The second list's count is checked against what is left like any other.
TEST(LegacyLayout, SecondLayerListLongerThanTheFileIsRefused)
{
    SKP_WORLD_OR_SKIP(original, "round3/Reno_window.skp");
    auto bytes = original;
    // Its count of 2, then Layer0 as a new object.
    ASSERT_TRUE(skptest::Patch(bytes, std::string("\x02\x00\x00\x00\x0B\x80\x00\x00\x00\xFF\xFE\xFF", 12),
                               std::string("\xFF\xFF\xFF\x7F\x0B\x80\x00\x00\x00\xFF\xFE\xFF", 12)));
    const std::string error = Refusal(bytes);
    EXPECT_NE(error.find("layer count 2147483647 exceeds the bytes left"), std::string::npos) << error;
}

// An entity list takes each object once, wherever it was first written: the
// vanity's root list has one of its edges replaced by the group it opened
// with, by a face it already took, and by a vertex, which no list holds.
TEST(LegacyLayout, EntityListTakesEachObjectOnce)
{
    SKP_WORLD_OR_SKIP(original, "round3/Reno_vanity.skp");
    std::string error;
    sk::Model model;
    sk::skp::SkpCounts before;
    ASSERT_TRUE(sk::skp::ReadSkpCounted(original.data(), original.size(), model, error, &before)) << error;
    // Edges 388, 392, 394 and 397 of the root list; the first is replaced.
    const std::string edges("\x84\x01\x88\x01\x8A\x01\x8D\x01", 8);
    const struct {
        const char* what;
        std::string by;
    } cases[] = {
        {"group 378", "\x7A\x01"},
        {"face 385", "\x81\x01"},
        {"vertex 381", "\x7D\x01"},
    };
    for (const auto& c : cases) {
        auto bytes = original;
        ASSERT_TRUE(skptest::Patch(bytes, edges, c.by + edges.substr(2))) << c.what;
        sk::Model patched;
        sk::skp::SkpCounts after;
        ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), patched, error, &after)) << c.what << ": " << error;
        EXPECT_EQ(after.faces, before.faces) << c.what;
        EXPECT_EQ(after.groupInstances, before.groupInstances) << c.what;
        EXPECT_EQ(test_support::CheckReferences(patched), "") << c.what;
    }
}

// Objects written in full inside a dimension may be dimensions in turn: a
// chain of radial dimensions, each written where the one before names its
// edge, is refused at the nesting bound instead of exhausting the stack.
TEST(LegacyLayout, DimensionsNestedInsideDimensionsAreBounded)
{
    SKP_WORLD_OR_SKIP(original, "round3/sketchup_Bird_Feeder.skp");
    // A radial dimension: its tag, the fields up to its edge (object 538), the rest.
    const std::string tag("\x34\x85", 2);
    const std::string head("\x00\x00\x10\x00\x00\x01\x01\x00\x00\x00\x00\x00\xFF\xFE\xFF\x00\x2E\x05\x00\x03\x00\x00\x00", 23);
    const std::string edge("\x1A\x02", 2);
    const std::string rest("\x74\xC2\x1E\x1B\x1D\xDD\x12\x40\xAC\x48\x52\x0F\xAA\x2F\xBA\xBF\x01", 17);
    std::string bytes(original.begin(), original.end());
    std::size_t at = bytes.find(tag + head + edge + rest);
    ASSERT_NE(at, std::string::npos);
    std::string chain;
    for (int i = 0; i < 1000; ++i) {
        chain += tag + head;
    }
    chain += edge;
    for (int i = 0; i < 1000; ++i) {
        chain += rest;
    }
    bytes.replace(at, tag.size() + head.size() + edge.size() + rest.size(), chain);
    sk::Model model;
    std::string error;
    EXPECT_FALSE(sk::skp::ReadSkp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), model, error));
    EXPECT_NE(error.find("CDimensionRadial nested too deeply"), std::string::npos) << error;
}

// A picture names its image definition; one inside that very definition
// names an object whose body is still being read.
TEST(LegacyLayout, PictureInsideItsOwnDefinitionIsRefused)
{
    SKP_WORLD_OR_SKIP(original, "ornato_Plafon_Quadrado.skp");
    auto bytes = original;
    // The picture's fields up to its definition, written there (0x802A); its
    // enclosing definition is object 43.
    const std::string image = std::string("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00", 12);
    ASSERT_TRUE(skptest::Patch(bytes, image + std::string("\x2A\x80", 2), image + std::string("\x2B\x00", 2)));
    const std::string error = Refusal(bytes);
    EXPECT_NE(error.find("CComponentDefinition refers to itself"), std::string::npos) << error;
}

} // namespace
