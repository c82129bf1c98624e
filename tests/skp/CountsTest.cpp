// What each real file holds, against the counts listed beside the files.
#include "SkpTestSupport.h"

#include "sketchup/skp/SkpDetails.h"

#include <gtest/gtest.h>

namespace {

struct Counts {
    const char* file;
    std::size_t faces, definitions, components, groups, materials, textured, layers;
};

// Where the list beside the files says otherwise, the comment gives the reason.
const Counts kCounts[] = {
    {"openskp_blank_v17.skp", 0, 0, 0, 0, 0, 0, 1},
    {"openskp_gondola_v20.skp", 1887, 20, 26, 27, 24, 0, 2},
    {"openskp_single_material_v17.skp", 0, 0, 0, 0, 1, 0, 1},
    {"openskp_su_file_v25.skp", 32, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_arc_v17.skp", 0, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_attributes_v17.skp", 1, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_auto_triangulate_v17.skp", 2, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_chair_and_table_v17.skp", 86, 9, 15, 0, 4, 0, 3},
    {"openskp_synthetic_circle_v17.skp", 1, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_holes_v17.skp", 1, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_materials_and_layers_v17.skp", 2, 0, 0, 0, 2, 0, 3},
    {"openskp_synthetic_multi_face_shared_edge_v17.skp", 2, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_polyline_v17.skp", 0, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_single_face_v17.skp", 1, 0, 0, 0, 0, 0, 1},
    {"openskp_synthetic_slot_boundary_v17.skp", 3200, 0, 0, 0, 0, 0, 1},
    {"testup_2020_v20.skp", 63, 1, 1, 0, 8, 0, 1},
    {"testup_glued_images_v14.skp", 639, 8, 1, 3, 9, 2, 6},
    // The list gives 1058 definitions: that is the top-level entity count; the
    // file has no definitions at all (the same figure in testup_2020 is one
    // definition holding these 63 faces).
    {"testup_laura_v20.skp", 63, 0, 0, 0, 8, 0, 1},
    {"testup_live_component_legacy_v21.skp", 534, 10, 0, 10, 4, 0, 1},
    {"testup_live_component_v21.skp", 2453, 12, 0, 10, 12, 0, 1},
    {"testup_material_tests_v15.skp", 4, 0, 0, 0, 4, 3, 1},
    {"testup_skp_v6.skp", 6, 1, 0, 1, 0, 0, 1},
    {"testup_ui_textured_v16.skp", 5, 5, 5, 0, 1, 1, 1},
    {"testup_uv_tile_at_v21.skp", 6, 5, 0, 0, 1, 1, 1},
    {"testup_uv_tile_at_variations_v21.skp", 24, 0, 0, 0, 2, 1, 1},
};

class FixtureCounts : public testing::TestWithParam<Counts> {};

TEST_P(FixtureCounts, MatchTheListedContents)
{
    const Counts& want = GetParam();
    SKP_FIXTURE_OR_SKIP(bytes, want.file);
    sk::Model model;
    sk::skp::SkpCounts got;
    std::string error;
    ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &got)) << error;
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.definitions, want.definitions);
    EXPECT_EQ(got.componentInstances, want.components);
    EXPECT_EQ(got.groupInstances, want.groups);
    EXPECT_EQ(got.materials, want.materials);
    EXPECT_EQ(got.texturedMaterials, want.textured);
    EXPECT_EQ(got.layers, want.layers);
    EXPECT_EQ(skptest::CheckConsistent(model), "");
}

INSTANTIATE_TEST_SUITE_P(Files, FixtureCounts, testing::ValuesIn(kCounts), [](const testing::TestParamInfo<Counts>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    return name;
});

TEST(FixtureCounts, EveryFileBesideTheProjectIsListed)
{
    for (const std::string& name : skptest::FixtureNames()) {
        bool listed = false;
        for (const Counts& c : kCounts) {
            listed = listed || name == c.file;
        }
        EXPECT_TRUE(listed) << name;
    }
}

} // namespace
