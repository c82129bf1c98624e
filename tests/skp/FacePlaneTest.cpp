// Users' files whose faces lie a little off their planes: they open, and
// those faces are kept with the plane the file stored for them.
#include "SharedFixtures.h"
#include "sketchup/read/skp/SkpDetails.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads a file from the shared users' directory whole, as raw bytes. A file that cannot be opened
// gives an empty vector, which the test takes as absent.
std::vector<std::uint8_t> LoadUsersFile(const std::string& relative)
{
    std::ifstream in(test_support::SharedFixture("skp-world") / relative, std::ios::binary);
    return in ? std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}) : std::vector<std::uint8_t>();
}

TEST(SkpFacePlanes, FacesALittleOffTheirPlanesAreKept)
{
    const char* files[] = {
        "sudhouse_house.skp",                // 2021
        "ornato_Poltrona_1.skp",             // 2016
        "more/ornato_Cadeira_escritorio_1.skp",
        "more/ornato_Colcha_Casal.skp",
    };
    // Counts the files found, so the test is skipped only when none of them is present and checks
    // whichever are.
    std::size_t tried = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = LoadUsersFile(file);
        if (bytes.empty()) {
            continue;
        }
        ++tried;
        sk::Model model;
        std::string error;
        sk::skp::SkpCounts counts;
        ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &counts)) << error;
        // Faces off their planes must not be dropped, neither as not planar nor as having no area.
        EXPECT_EQ(counts.skipped[sk::SkipReason::FaceNotPlanar], 0u);
        EXPECT_EQ(counts.skipped[sk::SkipReason::FaceWithoutArea], 0u);
        // Only faces whose stored plane differs from their outer loop's keep one, so at least one
        // such face shows that the stored plane was used.
        std::size_t withPlane = 0;
        for (const sk::Entities& list : model.entities) {
            for (const sk::Face& face : list.faces) {
                withPlane += face.plane ? 1 : 0;
            }
        }
        EXPECT_GT(withPlane, 0u);
    }
    if (tried == 0) {
        GTEST_SKIP() << "users' .skp files are not available";
    }
}

} // namespace
