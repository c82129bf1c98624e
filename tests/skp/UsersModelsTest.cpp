// The users' own models open, each with what the reader had to leave out
// (README.md beside this file explains every count that is not zero).
#include "SkpTestSupport.h"

#include "sketchup/skp/SkpDetails.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Left out of each file, as "SkipCounts::Describe" words it; files not listed
// lose nothing.
const std::map<std::string, std::string> kSkipped = {
};

TEST(UsersModels, EveryFileOpensWithOnlyTheExplainedElementsLeftOut)
{
    const std::vector<std::string> names = skptest::WorldNames();
    if (names.empty()) {
        GTEST_SKIP() << "the users' models are not available";
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto bytes = skptest::LoadWorld(name);
        ASSERT_TRUE(bytes);
        sk::Model model;
        sk::skp::SkpCounts counts;
        std::string error;
        ASSERT_TRUE(sk::skp::ReadSkpCounted(bytes->data(), bytes->size(), model, error, &counts)) << error;
        EXPECT_GT(counts.faces, 0u);
        auto expected = kSkipped.find(name);
        EXPECT_EQ(counts.skipped.Describe(), expected == kSkipped.end() ? "" : expected->second);
    }
}

} // namespace
