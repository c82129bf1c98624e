// Object-archive layouts are chosen by the class versions of the file's
// version map, not by the release the file names.
#include "SkpTestSupport.h"

#include "sketchup/read/skp/SkpDetails.h"
#include "sketchup/read/skp/SkpReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t FacesRead(const std::vector<std::uint8_t>& bytes, std::string& error)
{
    sk::Model model;
    sk::skp::SkpCounts counts;
    return sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &counts) ? counts.faces : 0;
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
