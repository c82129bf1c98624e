// An element the reader cannot use is left out and counted; the rest of the
// model converts, and the program says in one line what was left out.
#include "ProgramRun.h"
#include "SkpTestSupport.h"

#include "convert/K2XConvert.h"
#include "platform/Utf.h"
#include "sketchup/model/SkipCounts.h"
#include "sketchup/read/skp/SkpDetails.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// A conversion through the extended export with notices and counts.
struct Conversion {
    std::int32_t result = 0;
    std::vector<std::pair<std::uint32_t, std::u16string>> notices;
    K2XConvertCounts counts{};
};

void Note(void* user, const K2XNotice* notice)
{
    static_cast<Conversion*>(user)->notices.emplace_back(notice->kind, notice->subject);
}

Conversion ConvertWithNotices(const std::vector<std::uint8_t>& bytes, const std::string& label)
{
    const fs::path folder = fs::temp_directory_path() / ("skp_notices_" + label + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    {
        std::ofstream out(folder / "model.skp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Conversion conversion;
    const K2XConvertOptions options{sizeof(K2XConvertOptions), 0, nullptr, nullptr, nullptr,
                                    Note, &conversion, &conversion.counts};
    const std::u16string model = platform::FromUtf8(Utf8Of(folder / "model.skp"));
    const std::u16string temp = platform::FromUtf8(Utf8Of(folder / "temp" / ""));
    const std::u16string out = platform::FromUtf8(Utf8Of(folder / "out.zvs"));
    conversion.result = K2X_ConvertWithOptions(model.c_str(), temp.c_str(), out.c_str(), u"P", &options);
    fs::remove_all(folder);
    return conversion;
}

// The file's square face with its second edge use (a fresh CEdgeUse of class
// 0x19: no attributes, no persistent id, edge 0x10, loop 0x18) walked the
// other way: the loop no longer chains.
std::vector<std::uint8_t> UnchainedLoop(std::vector<std::uint8_t> bytes)
{
    const std::string forward("\x19\x80\x00\x00\x00\x10\x00\x00\x18\x00", 10);
    std::string backward = forward;
    backward[7] = 1;
    return skptest::Patch(bytes, forward, backward) ? bytes : std::vector<std::uint8_t>{};
}

TEST(SkippedElements, AreToldAsNoticesOfUnusableElements)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_single_face_v17.skp");
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char16_t* notice;
    };
    const Case cases[] = {
        {"lifted", LiftedCorner(bytes), u"face (not planar)"},
        {"unchained", UnchainedLoop(bytes), u"face (loops broken)"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.label;
        const Conversion conversion = ConvertWithNotices(c.bytes, c.label);
        EXPECT_EQ(conversion.result, 0) << c.label;
        // The file's one face was left out, so the scene is empty too.
        ASSERT_EQ(conversion.notices.size(), 2u) << c.label;
        EXPECT_EQ(conversion.notices[0].first, K2X_NOTICE_UNUSABLE_ELEMENT) << c.label;
        EXPECT_EQ(conversion.notices[0].second, c.notice) << c.label;
        EXPECT_EQ(conversion.notices[1].first, K2X_NOTICE_NO_VISIBLE_FACES) << c.label;
        EXPECT_EQ(conversion.counts.parts, 1u) << c.label;
        EXPECT_EQ(conversion.counts.triangles, 0u) << c.label;
    }

    const Conversion whole = ConvertWithNotices(bytes, "whole");
    EXPECT_TRUE(whole.notices.empty());
    EXPECT_EQ(whole.counts.triangles, 2u);
}

TEST(SkipCounts, NotesNameTheFirstHundredOfAReasonThenSumUp)
{
    sk::SkipCounts skipped;
    skipped.Add(sk::SkipReason::MaterialUnreadable, u"Oak\nwood");
    for (int i = 0; i < 150; ++i) {
        skipped.Add(sk::SkipReason::FaceNotPlanar);
    }
    const std::vector<std::u16string> notes = skipped.Notes();
    ASSERT_EQ(notes.size(), 102u);
    EXPECT_EQ(notes[0], u"face (not planar)");
    EXPECT_EQ(notes[100], u"and 50 more faces (not planar)");
    EXPECT_EQ(notes[101], u"material \"Oak wood\" (description unreadable)");
}

// Users' models with hidden tags tell each such tag by its name.
TEST(SkippedElements, UsersModelsTellTheirHiddenTags)
{
    for (const char* name : {"interior_kitchen.skp", "ocl_playground.skp"}) {
        SKP_WORLD_OR_SKIP(bytes, name);
        const Conversion conversion = ConvertWithNotices(bytes, "world");
        std::size_t tags = 0;
        for (const auto& [kind, subject] : conversion.notices) {
            if (kind == K2X_NOTICE_HIDDEN_TAG) {
                ++tags;
                EXPECT_FALSE(subject.empty()) << name;
            }
        }
        EXPECT_EQ(tags, 1u) << name;
    }
}

} // namespace
