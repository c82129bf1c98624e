// What the reader puts into the model from real files of both containers.
#include "SkpTestSupport.h"

#include "sketchup/read/ModelFile.h"
#include "sketchup/read/skp/SkpReader.h"
#include "sketchup/tools/ModelJsonWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

namespace {

// A failed read only records a non-fatal failure with the reader's error. The model is still
// returned, so callers assert on its contents before indexing into it.
sk::Model Read(const std::vector<std::uint8_t>& bytes)
{
    sk::Model model;
    std::string error;
    EXPECT_TRUE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) << error;
    return model;
}

// A linear search by exact name that returns the first match, or null when none matches. The
// pointer stays valid only while model.materials is not resized.
const sk::Material* FindMaterial(const sk::Model& model, const std::u16string& name)
{
    for (const sk::Material& m : model.materials) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

// The file is opened once and its head tells the form: whole or cut around
// the size of that head, a file must give what its bytes give in memory.
TEST(SkpContent, FileOpensAsItsBytesRead)
{
    SKP_FIXTURE_OR_SKIP(whole, "openskp_synthetic_single_face_v17.skp");
    // Cutting at 4095, 4096 and 4097 bytes needs a file longer than all three, so every cut is a
    // real truncation.
    ASSERT_GT(whole.size(), 4097u);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("skp_open_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const std::size_t size : {whole.size(), std::size_t{4095}, std::size_t{4096}, std::size_t{4097}}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string path = (folder / "model.skp").string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before LoadModelFile opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        sk::Model model;
        std::string error;
        const bool read = sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error);
        const sk::LoadResult loaded = sk::LoadModelFile(path);
        // Loading from the path must succeed exactly when reading the same bytes from memory
        // succeeds.
        ASSERT_EQ(loaded.model != nullptr, read) << loaded.error;
        if (read) {
            // Equal JSON renderings stand in for an equal model, field by field.
            EXPECT_EQ(sk::WriteModelJson(*loaded.model), sk::WriteModelJson(model));
        } else {
            // On failure the path reader reports the memory reader's error prefixed with the path
            // and ": ". It must not flag the file as unreadable, because the file itself opened
            // and only its content was refused.
            EXPECT_EQ(loaded.error, path + ": " + error);
            EXPECT_FALSE(loaded.fileUnreadable);
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(SkpContent, MaterialKindsColoursAndSharedTextureImage)
{
    SKP_FIXTURE_OR_SKIP(bytes, "testup_material_tests_v15.skp");
    sk::Model model = Read(bytes);
    const sk::Material* solid = FindMaterial(model, u"Solid");
    const sk::Material* textured = FindMaterial(model, u"Textured");
    const sk::Material* shifted = FindMaterial(model, u"TexturedShifted");
    const sk::Material* tinted = FindMaterial(model, u"TexturedTinted");
    ASSERT_TRUE(solid && textured && shifted && tinted);
    EXPECT_EQ(solid->type, sk::MaterialType::Colored);
    EXPECT_FALSE(solid->texture);
    EXPECT_EQ(textured->type, sk::MaterialType::Textured);
    EXPECT_EQ(shifted->type, sk::MaterialType::ColorizedTexture);
    EXPECT_EQ(tinted->type, sk::MaterialType::ColorizedTexture);
    // All three textured kinds must carry a texture; the solid one was checked above to have none.
    ASSERT_TRUE(textured->texture && shifted->texture && tinted->texture);
    const sk::Texture& t = *textured->texture;
    ASSERT_GE(t.image.size(), 4u);
    EXPECT_EQ(t.image[0], 0xFF);  // JPEG, written out as stored
    EXPECT_EQ(t.image[1], 0xD8);
    EXPECT_GT(t.pixelWidth, 0);
    EXPECT_GT(t.pixelHeight, 0);
    EXPECT_GT(t.width, 0);
    EXPECT_EQ(shifted->texture->image, t.image);  // one image referred to again
}

TEST(SkpContent, ModernTextureComesFromTheMaterialFolder)
{
    SKP_FIXTURE_OR_SKIP(bytes, "testup_uv_tile_at_v21.skp");
    sk::Model model = Read(bytes);
    const sk::Material* tile = FindMaterial(model, u"UVTile");
    ASSERT_TRUE(tile && tile->texture);
    EXPECT_EQ(tile->type, sk::MaterialType::Textured);
    // The tile size is checked as stored in the material folder: 20 by 20.
    EXPECT_DOUBLE_EQ(tile->texture->width, 20);
    EXPECT_DOUBLE_EQ(tile->texture->height, 20);
    ASSERT_GE(tile->texture->image.size(), 8u);
    EXPECT_EQ(tile->texture->image[1], 'P');  // PNG
    EXPECT_GT(tile->texture->pixelWidth, 0);
    for (const sk::Material& m : model.materials) {
        // rfind with position 0 only tests for a "Layer_" prefix. No material name may start with
        // it.
        EXPECT_NE(m.name.rfind(u"Layer_", 0), 0u) << "layer colours are not materials";
    }
}

// The same five placements saved by SketchUp 2016 (legacy) and 2021 (modern);
// the two files' materials differ in tile size only.
TEST(SkpContent, BothContainersGiveTheSamePlacements)
{
    // Both fixtures are needed, so each is loaded by hand and the test is skipped if either is
    // missing.
    auto legacyBytes = skptest::LoadFixture("testup_ui_textured_v16.skp");
    auto modernBytes = skptest::LoadFixture("testup_uv_tile_at_v21.skp");
    if (!legacyBytes || !modernBytes) {
        GTEST_SKIP() << "shared .skp fixtures are not available";
    }
    sk::Model legacy = Read(*legacyBytes);
    sk::Model modern = Read(*modernBytes);
    int compared = 0;
    // Definitions are paired by equal name, and their faces by index. The two files must therefore
    // list the faces of a shared definition in the same order.
    for (const sk::Definition& ld : legacy.definitions) {
        for (const sk::Definition& md : modern.definitions) {
            if (ld.name != md.name) {
                continue;
            }
            // Scales map entries 0–3 by the texture width, 4–7 by its height, and 8–11 by 1.
            // Placements stored per tile then compare in absolute units: with widths 10 and 20,
            // entries 0.2 and 0.1 both give 2. It dereferences the texture of the face's front
            // material.
            auto tile = [](const sk::Model& model, const sk::Face& face, std::size_t k) {
                const sk::Texture& t = *model.materials[face.front.material].texture;
                return k < 4 ? t.width : k < 8 ? t.height : 1.0;
            };
            const auto& lf = legacy.entities[ld.entities].faces;
            const auto& mf = modern.entities[md.entities].faces;
            ASSERT_EQ(lf.size(), mf.size());
            for (std::size_t i = 0; i < lf.size(); ++i) {
                ASSERT_EQ(lf[i].front.placement.has_value(), mf[i].front.placement.has_value());
                if (lf[i].front.placement) {
                    for (std::size_t k = 0; k < 12; ++k) {
                        EXPECT_NEAR(lf[i].front.placement->map[k] * tile(legacy, lf[i], k),
                                    mf[i].front.placement->map[k] * tile(modern, mf[i], k), 1e-9);
                    }
                    ++compared;
                }
            }
        }
    }
    // At least four placed faces must have been compared over all matched definitions.
    EXPECT_GE(compared, 4);
}

TEST(SkpContent, LayersWithVisibilityAndLayerOfFaces)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_materials_and_layers_v17.skp");
    sk::Model model = Read(bytes);
    ASSERT_EQ(model.layers.size(), 3u);
    EXPECT_EQ(model.layers[0].name, u"Layer0");
    for (const sk::Layer& l : model.layers) {
        // Each layer is visible exactly when its name is not "Walls".
        EXPECT_EQ(l.visible, l.name != u"Walls") << "the writer of this file hides Walls";
    }
    std::set<sk::Index> used;
    // Only the top-level entities list, index 0, is examined. Its faces must use exactly two
    // distinct layers.
    for (const sk::Face& f : model.entities[0].faces) {
        used.insert(f.layer);
    }
    EXPECT_EQ(used.size(), 2u);
}

TEST(SkpContent, HolesFollowTheOuterLoop)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_holes_v17.skp");
    sk::Model model = Read(bytes);
    // The single face keeps one inner loop beside its outer loop, each with at least three points.
    ASSERT_EQ(model.entities[0].faces.size(), 1u);
    const sk::Face& face = model.entities[0].faces[0];
    ASSERT_EQ(face.inner.size(), 1u);
    EXPECT_GE(face.outer.size(), 3u);
    EXPECT_GE(face.inner[0].size(), 3u);
}

TEST(SkpContent, InstancesKeepNameDefinitionLayerAndTransform)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_gondola_v20.skp");
    sk::Model model = Read(bytes);
    int onSecondLayer = 0;
    for (const sk::Entities& e : model.entities) {
        for (const sk::Instance& i : e.instances) {
            // The bool comparison adds 0 or 1, counting placements on layer index 1.
            onSecondLayer += i.layer == 1;
            // With the translation at index 12 (see the modern tests), index 3 must be 0 and index
            // 15 the homogeneous 1.
            EXPECT_DOUBLE_EQ(i.transform[15], 1);
            EXPECT_DOUBLE_EQ(i.transform[3], 0);
        }
        for (const sk::Group& g : e.groups) {
            onSecondLayer += g.layer == 1;
        }
    }
    EXPECT_EQ(model.layers[1].name, u"Gondulas Laterais");
    EXPECT_GT(onSecondLayer, 0);
}

// The paint of instances and groups, from the drawing element of each (legacy)
// or its 2001 record (modern): counted over every entities list, with the
// paint most often used.
TEST(SkpContent, PaintOfInstancesAndGroups)
{
    // world chooses LoadWorld over LoadFixture. instances and groups are the expected counts of
    // painted placements. A null commonest skips the most-used-paint check.
    struct Case {
        const char* file;
        bool world;
        int instances;
        int groups;
        const char16_t* commonest;
    };
    const Case cases[] = {
        {"openskp_gondola_v20.skp", false, 0, 6, u"[Color M04]1"},
        {"afochka_final.skp", true, 146, 1, u"[Aluminum]"},
        {"andgit7_чертеж_квартира.skp", true, 0, 135, nullptr},
        {"ornato_Luminaria_5.skp", true, 0, 1, u" TECIDO_LAMPADA"},
        {"more/ornato_Colcha_Casal.skp", true, 1, 1, nullptr},
        {"openskp_su_file_v25.skp", false, 0, 0, nullptr},
    };
    int read = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A file that cannot be found is passed over silently. The test only skips when none of
        // the files could be read.
        const auto bytes = c.world ? skptest::LoadWorld(c.file) : skptest::LoadFixture(c.file);
        if (!bytes) {
            continue;
        }
        ++read;
        const sk::Model model = Read(*bytes);
        int instances = 0;
        int groups = 0;
        std::map<sk::Index, int> uses;
        for (const sk::Entities& e : model.entities) {
            for (const sk::Instance& i : e.instances) {
                // Only painted placements are counted, but uses tallies every material including
                // kNone. kNone is erased before the maximum is taken.
                instances += i.material != sk::kNone;
                ++uses[i.material];
            }
            for (const sk::Group& g : e.groups) {
                groups += g.material != sk::kNone;
                ++uses[g.material];
            }
        }
        EXPECT_EQ(instances, c.instances);
        EXPECT_EQ(groups, c.groups);
        if (c.commonest != nullptr) {
            uses.erase(sk::kNone);
            // On a tie, max_element keeps the first entry. The map is ordered by index, so the
            // lowest material index wins.
            const auto most = std::max_element(uses.begin(), uses.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; });
            ASSERT_NE(most, uses.end());
            EXPECT_EQ(model.materials[static_cast<std::size_t>(most->first)].name, c.commonest);
        }
    }
    if (read == 0) {
        GTEST_SKIP() << "shared .skp files are not available";
    }
}

TEST(SkpContent, TransparencyCountsOnlyWithItsFlag)
{
    SKP_FIXTURE_OR_SKIP(bytes, "testup_live_component_v21.skp");
    sk::Model model = Read(bytes);
    int translucent = 0;
    for (const sk::Material& m : model.materials) {
        // Exactly one material may fall below full opacity, and none may go below zero.
        translucent += m.opacity < 1.0;
        EXPECT_GE(m.opacity, 0.0);
    }
    EXPECT_EQ(translucent, 1);
}

} // namespace
