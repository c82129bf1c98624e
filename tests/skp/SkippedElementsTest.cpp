// An element the reader cannot use is left out and counted; the rest of the
// model converts, and the program says in one line what was left out.
#include "ProgramRun.h"
#include "SkpTestSupport.h"

#include "sketchup/SkipCounts.h"
#include "sketchup/skp/SkpDetails.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SkipCounts, DescribesEachReasonInOrderWithItsCount)
{
    sk::SkipCounts none;
    EXPECT_EQ(none.Describe(), "");
    EXPECT_FALSE(none.Any());

    sk::SkipCounts some;
    some.Add(sk::SkipReason::ImageUnknownFormat);
    some.Add(sk::SkipReason::FaceNotPlanar, 2);
    EXPECT_EQ(some.Describe(), "2 faces (not planar), 1 texture image (unknown format)");
    sk::SkipCounts more;
    more.Add(sk::SkipReason::FaceNotPlanar);
    more.Add(some);
    EXPECT_EQ(more[sk::SkipReason::FaceNotPlanar], 3u);
    EXPECT_EQ(more.Total(), 4u);
}

// The file's single square face with one corner lifted 25 inches off its plane.
std::vector<std::uint8_t> LiftedCorner(std::vector<std::uint8_t> bytes)
{
    static const char kVertex[] = "\x07\x00" "CVertex";
    auto at = std::search(bytes.begin(), bytes.end(), kVertex, kVertex + 9);
    if (at == bytes.end()) {
        return {};
    }
    // No attributes (two zero bytes), the persistent id's mask and bytes, then x, y, z.
    std::size_t pos = static_cast<std::size_t>(at - bytes.begin()) + 9 + 2;
    pos += 1 + static_cast<std::size_t>(std::popcount(bytes[pos]));
    const double z = 25.0;
    std::memcpy(bytes.data() + pos + 16, &z, sizeof z);
    return bytes;
}

// What the program wrote to both its streams.
std::string RunCommand(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
                       int& status)
{
    const ProgramOutput run = RunProgram(program, arguments, folder, {}, Quoting::PlainQuotes);
    status = run.exitStatus;
    return run.out + run.err;
}

TEST(SkippedElements, FaceOffItsPlaneIsLeftOutAndNamedByProgramAndDump)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_single_face_v17.skp");
    const std::vector<std::uint8_t> lifted = LiftedCorner(bytes);
    ASSERT_FALSE(lifted.empty());

    sk::Model model;
    sk::skp::SkpCounts counts;
    std::string error;
    ASSERT_TRUE(sk::skp::ReadSkpCounted(lifted.data(), lifted.size(), model, error, &counts)) << error;
    EXPECT_EQ(counts.skipped[sk::SkipReason::FaceNotPlanar], 1u);
    EXPECT_EQ(model.skipped[sk::SkipReason::FaceNotPlanar], 1u);
    EXPECT_TRUE(model.entities[0].faces.empty());

    const fs::path folder = fs::temp_directory_path() / ("skp_skipped_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    {
        std::ofstream out(folder / "lifted.skp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(lifted.data()), static_cast<std::streamsize>(lifted.size()));
    }
    int status = -1;
    const std::string program = RunCommand(TRIVANE_PROGRAM,
                                           {Utf8Of(folder / "lifted.skp"), Utf8Of(folder / "temp" / ""),
                                            Utf8Of(folder / "out.zvs")},
                                           folder, status);
    EXPECT_EQ(status, 0) << program;
    EXPECT_NE(program.find(std::string("trivane: skipped 1 face (not planar)") + kLineEnd), std::string::npos)
        << program;
    EXPECT_TRUE(fs::exists(folder / "out.zvs"));

    const std::string dump = RunCommand(SKPDUMP_PROGRAM, {"--counts", Utf8Of(folder / "lifted.skp")}, folder, status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find(std::string("; skipped 1 face (not planar)") + kLineEnd), std::string::npos) << dump;
    fs::remove_all(folder);
}

TEST(SkippedElements, NothingSkippedSaysNothing)
{
    if (skptest::FixtureFolder().empty()) {
        GTEST_SKIP() << "shared .skp fixtures are not available";
    }
    int status = -1;
    const fs::path folder = fs::temp_directory_path() / ("skp_unskipped_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    const std::string program = RunCommand(
        TRIVANE_PROGRAM,
        {Utf8Of(fs::absolute(fs::path(skptest::FixtureFolder()) / "openskp_synthetic_single_face_v17.skp")),
         Utf8Of(folder / "temp" / ""), Utf8Of(folder / "out.zvs")},
        folder, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program.find("skipped"), std::string::npos) << program;
    fs::remove_all(folder);
}

} // namespace
