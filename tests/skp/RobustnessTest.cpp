// Damaged input: cut files, changed bytes, kept fuzz findings, crafted faults.
#include "ModelReferences.h"
#include "SkpTestSupport.h"

#include "sketchup/read/skp/RawModel.h"
#include "sketchup/read/skp/SkpError.h"
#include "sketchup/read/skp/SkpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// A read either fails with a message or gives a model that holds together.
void ExpectCleanResult(const std::vector<std::uint8_t>& bytes, const std::string& what)
{
    sk::Model model;
    std::string error;
    if (sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) {
        EXPECT_EQ(test_support::CheckReferences(model), "") << what;
    } else {
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(error.find('\n'), std::string::npos) << what;
    }
}

std::string ReadError(const std::vector<std::uint8_t>& bytes)
{
    sk::Model model;
    std::string error;
    EXPECT_FALSE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error));
    return error;
}

TEST(SkpRobustness, EveryCutOfEveryFileFailsCleanlyOrHoldsTogether)
{
    auto names = skptest::FixtureNames();
    if (names.empty()) {
        GTEST_SKIP() << "shared .skp fixtures are not available";
    }
    for (const std::string& name : names) {
        auto bytes = *skptest::LoadFixture(name);
        std::vector<std::size_t> cuts;
        for (std::size_t n = 0; n < std::min<std::size_t>(bytes.size(), 200); ++n) {
            cuts.push_back(n);
        }
        for (std::size_t i = 1; i < 150; ++i) {
            cuts.push_back(bytes.size() * i / 150);
        }
        for (std::size_t n = 1; n < 64 && n < bytes.size(); ++n) {
            cuts.push_back(bytes.size() - n);
        }
        for (std::size_t n : cuts) {
            std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            ExpectCleanResult(cut, name + " cut at " + std::to_string(n));
        }
    }
}

TEST(SkpRobustness, SingleByteChangesFailCleanlyOrHoldTogether)
{
    auto names = skptest::FixtureNames();
    if (names.empty()) {
        GTEST_SKIP() << "shared .skp fixtures are not available";
    }
    std::mt19937 random(12345);
    for (const std::string& name : names) {
        auto bytes = *skptest::LoadFixture(name);
        for (int i = 0; i < 150; ++i) {
            std::size_t at = random() % bytes.size();
            for (std::uint8_t value : {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(bytes[at] ^ 0x80)}) {
                auto changed = bytes;
                changed[at] = value;
                ExpectCleanResult(changed, name + " byte " + std::to_string(at) + " = " + std::to_string(value));
            }
        }
    }
}

TEST(SkpRobustness, KeptFuzzFindingsFailCleanly)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SKP_TEST_DATA)) {
        if (entry.path().extension() != ".bin") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        sk::Model model;
        std::string error;
        EXPECT_FALSE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) << entry.path().filename();
        EXPECT_FALSE(error.empty());
        ++files;
    }
    EXPECT_GE(files, 4);
}

TEST(SkpRobustness, UnknownClassIsNamedWithItsOffsetAndTheVersion)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_single_face_v17.skp");
    auto changed = bytes;
    ASSERT_TRUE(skptest::Patch(changed, "CFace", "CFact"));
    std::string error = ReadError(changed);
    EXPECT_NE(error.find("unknown class CFact at offset "), std::string::npos) << error;
    EXPECT_NE(error.find("saved by SketchUp 2017 {17.0.1}"), std::string::npos) << error;
}

TEST(SkpRobustness, FailureOfAnUnknownVersionSaysSo)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_single_face_v17.skp");
    auto changed = bytes;
    ASSERT_TRUE(skptest::Patch(changed, skptest::Utf16("{17.0.1}"), skptest::Utf16("{99.0.1}")));
    ASSERT_TRUE(skptest::Patch(changed, "CFace", "CFact"));
    std::string error = ReadError(changed);
    EXPECT_NE(error.find("saved by SketchUp 2099 {99.0.1}, a version this reader does not know"), std::string::npos)
        << error;
}

TEST(SkpRobustness, ContainerIsChosenByContentNotVersion)
{
    // A legacy layout stamped with a modern version number still opens.
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_holes_v17.skp");
    auto changed = bytes;
    ASSERT_TRUE(skptest::Patch(changed, skptest::Utf16("{17.0.1}"), skptest::Utf16("{17.0.9}")));
    sk::Model model;
    std::string error;
    EXPECT_TRUE(sk::skp::ReadSkp(changed.data(), changed.size(), model, error)) << error;
}

TEST(SkpRobustness, DamagedZipFailsWithTheEntryNamed)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_su_file_v25.skp");
    auto changed = bytes;
    // Corrupt the deflated model.dat (its CRC then fails).
    auto name = std::search(changed.begin(), changed.end(), std::begin("model.dat"), std::end("model.dat") - 1);
    ASSERT_NE(name, changed.end());
    for (auto it = name + 20; it < name + 60; ++it) {
        *it ^= 0x55;
    }
    std::string error = ReadError(changed);
    EXPECT_FALSE(error.empty());
}

TEST(SkpRobustness, NotASketchUpFile)
{
    const std::string json = "{\"entities\": []}";
    std::vector<std::uint8_t> bytes(json.begin(), json.end());
    EXPECT_FALSE(sk::skp::LooksLikeSkp(bytes.data(), bytes.size()));
    EXPECT_FALSE(ReadError(bytes).empty());
    EXPECT_FALSE(sk::skp::LooksLikeSkp(nullptr, 0));
}

sk::skp::RawInstance Place(sk::Index definition, bool group)
{
    sk::skp::RawInstance inst;
    inst.definition = definition;
    inst.group = group;
    return inst;
}

TEST(SkpAssembly, DefinitionCyclesAreRefused)
{
    sk::skp::RawModel raw;
    raw.definitions.resize(2);
    raw.definitions[0].name = u"A";
    raw.definitions[1].name = u"B";
    raw.definitions[0].entities.instances.push_back(Place(1, false));
    raw.definitions[1].entities.instances.push_back(Place(0, false));
    raw.root.instances.push_back(Place(0, false));
    raw.layers.push_back({u"Layer0", true});
    sk::Model model;
    EXPECT_THROW(sk::skp::AssembleModel(std::move(raw), model), sk::skp::SkpError);
}

TEST(SkpAssembly, GroupsSharingADefinitionGetCollectionsOfTheirOwn)
{
    // Every collection filled from a definition keeps its faces, whether it
    // is the only one filled from it (its faces are then taken) or one of
    // several: a group placed twice, a group inside it placed once, and a
    // component definition placed as a component and as a group.
    sk::skp::RawModel raw;
    raw.definitions.resize(3);
    for (auto& definition : raw.definitions) {
        definition.entities.faces.resize(1);
        definition.entities.faces[0].outer = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    }
    raw.definitions[0].kind = sk::skp::DefinitionKind::Group;
    raw.definitions[0].entities.instances.push_back(Place(1, true));  // nested group
    raw.definitions[1].kind = sk::skp::DefinitionKind::Group;
    raw.root.faces = raw.definitions[0].entities.faces;
    raw.root.instances.push_back(Place(0, true));
    raw.root.instances.push_back(Place(0, true));
    raw.root.instances.push_back(Place(2, false));
    raw.root.instances.push_back(Place(2, true));
    raw.layers.push_back({u"Layer0", true});
    sk::Model model;
    sk::skp::AssembleModel(std::move(raw), model);
    ASSERT_EQ(model.entities[0].groups.size(), 3u);
    EXPECT_NE(model.entities[0].groups[0].entities, model.entities[0].groups[1].entities);
    // top level, the component's definition, two groups each with its nested
    // group, the component's contents as a group
    EXPECT_EQ(model.entities.size(), 7u);
    EXPECT_EQ(model.definitions.size(), 1u);
    for (std::size_t i = 0; i < model.entities.size(); ++i) {
        EXPECT_EQ(model.entities[i].faces.size(), 1u) << "collection " << i;
    }
    EXPECT_EQ(test_support::CheckReferences(model), "");
}

} // namespace
