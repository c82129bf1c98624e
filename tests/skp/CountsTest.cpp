// What each real file holds, against the counts listed beside the files.
#include "ModelReferences.h"
#include "SkpTestSupport.h"

#include "sketchup/read/skp/SkpDetails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// One expected tally per file. The tables fill it by aggregate initialisation, so each row's seven
// numbers follow the field order: faces, definitions, components, groups, materials, textured,
// layers.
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
    {"testup_live_component_v21.skp", 2453, 12, 2, 10, 12, 0, 1},
    {"testup_material_tests_v15.skp", 4, 0, 0, 0, 4, 3, 1},
    {"testup_skp_v6.skp", 6, 1, 0, 1, 0, 0, 1},
    {"testup_ui_textured_v16.skp", 5, 5, 5, 0, 1, 1, 1},
    {"testup_uv_tile_at_v21.skp", 6, 5, 0, 0, 1, 1, 1},
    {"testup_uv_tile_at_variations_v21.skp", 24, 0, 0, 0, 2, 1, 1},
};

// Reads the file and compares its counts; gives what the reader left out.
std::string ExpectCounts(const std::vector<std::uint8_t>& bytes, const Counts& want)
{
    // The counting reader fills the model, the error text and got in one pass, and got is then
    // compared with the table row field by field.
    sk::Model model;
    sk::skp::SkpCounts got;
    std::string error;
    // EXPECT rather than ASSERT, since ASSERT returns void and cannot be used in a function that
    // returns a string.
    EXPECT_TRUE(sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &got)) << error;
    // After a refused read the counts mean nothing, so the error text is returned instead.
    // WorldCounts then fails on it, while FixtureCounts has already failed on the EXPECT_TRUE
    // above.
    if (!error.empty()) {
        return error;
    }
    EXPECT_EQ(got.faces, want.faces);
    EXPECT_EQ(got.definitions, want.definitions);
    EXPECT_EQ(got.componentInstances, want.components);
    EXPECT_EQ(got.groupInstances, want.groups);
    EXPECT_EQ(got.materials, want.materials);
    EXPECT_EQ(got.texturedMaterials, want.textured);
    EXPECT_EQ(got.layers, want.layers);
    // An empty string from CheckReferences is the passing result; any text it gives is shown as
    // the mismatch.
    EXPECT_EQ(test_support::CheckReferences(model), "");
    // The reader's account of what it skipped, which is empty when nothing was.
    return model.skipped.Describe();
}

class FixtureCounts : public testing::TestWithParam<Counts> {};

TEST_P(FixtureCounts, MatchTheListedContents)
{
    const Counts& want = GetParam();
    // The macro's first argument names the variable that holds the file's bytes.
    SKP_FIXTURE_OR_SKIP(bytes, want.file);
    // The returned text is ignored here, so a fixture file may have parts skipped and still pass,
    // unlike the users' files below.
    ExpectCounts(bytes, want);
}

// Test names are the file name up to its first dot, so "openskp_blank_v17.skp" gives
// "openskp_blank_v17"; the kCounts names hold only letters, digits and underscores before it.
INSTANTIATE_TEST_SUITE_P(Files, FixtureCounts, testing::ValuesIn(kCounts), [](const testing::TestParamInfo<Counts>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    return name;
});

// Users' files: what each holds, all of it read (nothing left out).
const Counts kWorldCounts[] = {
    // Object archives of 2019; faces equal the CFace objects of each file.
    {"ornato_Painel_Curvado_J.skp", 142, 34, 36, 10, 2, 0, 1},
    {"ornato_Sapata_L_15x15.skp", 10, 2, 1, 1, 0, 0, 2},
    {"ornato_Sem_Puxador_Passagem.skp", 0, 0, 0, 0, 0, 0, 1},  // four edges, no face
    {"more/ornato_Balcao_2_Portas_com_Trav._Vertical.skp", 165, 258, 227, 274, 7, 0, 6},
    {"more/ornato_Bau_1_Porta_Basculante.skp", 164, 175, 161, 226, 4, 0, 4},
    {"more/ornato_Dobradica_Porta_Espessa_Sem_Amor._Cj_155.skp", 13, 21, 12, 19, 2, 0, 2},
    {"more/ornato_Fechadura_lateral.skp", 62, 8, 6, 2, 1, 0, 2},
    {"more/ornato_Gaveta_Oculta_B.skp", 115, 96, 78, 79, 4, 0, 2},
    {"more/ornato_Interruptor_embutido.skp", 21, 8, 0, 8, 0, 0, 2},
    {"more/ornato_Kit_Desl_RO47_5_Portas.skp", 132, 90, 153, 92, 3, 0, 3},
    {"more/ornato_Montante_Interno.skp", 56, 54, 50, 72, 2, 0, 3},
    {"more/ornato_Pasta_Suspensa.skp", 81, 93, 79, 73, 5, 0, 3},
    {"more/ornato_Perfil_J.skp", 1496, 0, 0, 0, 2, 0, 2},
    {"more/ornato_Porta_Deslizante_Central_Puxador_Gola.skp", 125, 47, 65, 8, 3, 1, 3},
    {"more/ornato_Porta_basculante_puxador_usinado.skp", 65, 28, 18, 12, 2, 0, 2},
    {"more/ornato_Prateleira_Fixa_Dup._com_Recorte_CJ.skp", 34, 54, 42, 31, 2, 0, 4},
    {"more/ornato_Puxador_Zen_Sorento_Vertical.skp", 112, 9, 8, 2, 1, 1, 2},
    {"more/ornato_Roup_Can_L_Base_Dupla.skp", 40, 206, 214, 344, 2, 0, 3},
    {"more/ornato_Sapateira_Oculta.skp", 137, 73, 41, 55, 4, 0, 3},
    // 2021 and later: component instances in 5004, groups in 5005; a face
    // whose loop passes a vertex twice may give two.
    {"afochka_final.skp", 5529, 122, 164, 1, 83, 51, 1},
    {"andgit7_чертеж_квартира.skp", 6205, 54, 4, 331, 22, 9, 1},
    {"archisound_building.skp", 537, 0, 0, 0, 12, 2, 1},
    {"busstop_final.skp", 3362, 16, 3, 13, 10, 0, 1},
    {"car01_map.skp", 4492, 0, 0, 0, 13, 0, 1},
    {"interior_interior_room.skp", 5155, 39, 19, 24, 39, 8, 1},
    {"interior_kitchen.skp", 27734, 32, 18, 18, 23, 0, 2},
    {"ocl_playground.skp", 1016, 57, 85, 16, 11, 3, 5},
    {"ornato_BALCAO_1_GAVETA_2_PORTAS.skp", 526, 428, 464, 471, 6, 0, 6},
};

class WorldCounts : public testing::TestWithParam<Counts> {};

TEST_P(WorldCounts, ReadWhole)
{
    const Counts& want = GetParam();
    auto bytes = skptest::LoadWorld(want.file);
    // An empty result means the users' files are not at hand, so the test is skipped rather than
    // failed.
    if (!bytes) {
        GTEST_SKIP() << "users' .skp fixtures are not available";
    }
    // Both a refused read and any skipped item fail here, since every one of these files must be
    // read whole.
    EXPECT_EQ(ExpectCounts(*bytes, want), "");
}

INSTANTIATE_TEST_SUITE_P(Files, WorldCounts, testing::ValuesIn(kWorldCounts),
                         [](const testing::TestParamInfo<Counts>& info) {
                             std::string name = info.param.file;
                             // find gives npos when there is no '/', and npos + 1 wraps to 0, so
                             // names without a directory are kept whole.
                             // "more/ornato_Fechadura_lateral.skp" becomes
                             // "ornato_Fechadura_lateral.skp", and then "ornato_Fechadura_lateral"
                             // once the extension goes.
                             name = name.substr(name.find('/') + 1);
                             name = name.substr(0, name.rfind(".skp"));
                             // Each character that is not a letter or digit becomes '_', so
                             // "Trav._Vertical" gives "Trav__Vertical". The cast keeps negative
                             // chars from isalnum, and under the C locale each byte of the
                             // Cyrillic name is replaced too.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(FixtureCounts, EveryFileBesideTheProjectIsListed)
{
    // This checks one direction only: each file beside the project must match a kCounts row by
    // exact name, and a row whose file is missing is not caught here.
    for (const std::string& name : skptest::FixtureNames()) {
        bool listed = false;
        for (const Counts& c : kCounts) {
            listed = listed || name == c.file;
        }
        EXPECT_TRUE(listed) << name;
    }
}

} // namespace
