// The export: arguments, result codes, what is written and what is not.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/ResultCodes.h"
#include "sketchup/api/FaultInjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace convert_test {
namespace {

namespace fs = std::filesystem;

// Each call sets one of the three path arguments to null while the other two are valid, so the
// refusal comes from that null alone. No output file may appear.
TEST(EntryPoint, NullPathArgumentsTouchNothing)
{
    ConversionRun run;
    const std::u16string model = run.WriteModel(EmptyModel());
    const std::u16string temp = run.TempFolder();
    const std::u16string out = run.PathOf("out.zvs");
    EXPECT_EQ(K2X_Convert(nullptr, temp.c_str(), out.c_str(), u"P"), k2x::kNullArgument);
    EXPECT_EQ(K2X_Convert(model.c_str(), nullptr, out.c_str(), u"P"), k2x::kNullArgument);
    EXPECT_EQ(K2X_Convert(model.c_str(), temp.c_str(), nullptr, u"P"), k2x::kNullArgument);
    EXPECT_FALSE(fs::exists(run.Folder() / "out.zvs"));
}

TEST(EntryPoint, UnloadableModelWritesNoFile)
{
    ConversionRun run;
    const std::u16string temp = run.TempFolder();
    const std::u16string out = run.PathOf("out.zvs");
    {
        // The library keeps standard output clean: the message is an error line.
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // An empty model path is refused as not loaded; the notice goes to standard error only.
        EXPECT_EQ(K2X_Convert(u"", temp.c_str(), out.c_str(), u"P"), k2x::kNotLoaded);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Please input Data\n");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
    // A file that exists but holds plain text is also refused without printing to standard output.
    std::ofstream(run.Folder() / "not-a-model.skp") << "plain text, no model";
    const std::u16string bad = run.PathOf("not-a-model.skp");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(K2X_Convert(bad.c_str(), temp.c_str(), out.c_str(), u"P"), k2x::kNotLoaded);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::u16string missing = run.PathOf("missing.skp");
    // A path to a file that does not exist is refused too, and after all three refusals no output
    // exists.
    EXPECT_EQ(K2X_Convert(missing.c_str(), temp.c_str(), out.c_str(), u"P"), k2x::kNotLoaded);
    EXPECT_FALSE(fs::exists(run.Folder() / "out.zvs"));
}

TEST(EntryPoint, EmptyModelGivesTheRootPartAlone)
{
    struct Case {
        const char16_t* partsName;
        std::u16string rootName;
    };
    // A null parts name and an empty one both give the same default root name.
    for (const Case& c : {Case{u"SkpParts", u"SkpParts"}, Case{nullptr, u"新規パーツ"}, Case{u"", u"新規パーツ"}}) {
        ConversionRun run;
        ASSERT_EQ(run.Convert(EmptyModel(), c.partsName), k2x::kOk);
        const zvs::File file = run.Read();
        EXPECT_EQ(file.formatNumber, 10);
        EXPECT_EQ(file.unit, 2);
        EXPECT_TRUE(file.colors.empty());
        EXPECT_TRUE(file.textures.empty());
        ASSERT_EQ(file.parts.size(), 1u);
        EXPECT_EQ(file.parts[0].name, c.rootName);
        EXPECT_EQ(file.parts[0].pmid[0], -1);
        EXPECT_EQ(file.parts[0].pmid[1], 0);
        EXPECT_TRUE(file.parts[0].children.empty());
        EXPECT_TRUE(file.parts[0].shapes.empty());
        EXPECT_EQ(file.envm[1], -1);
    }
}

TEST(EntryPoint, TwoCallsInARowEachConvert)
{
    ConversionRun run;
    sk::Model model = EmptyModel();
    model.entities[0].faces.push_back(Square());
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    // The second conversion overwrites "out.zvs"; two triangles mean the file holds one square,
    // not both runs added together.
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    EXPECT_EQ(zvs::CountTriangles(run.Read()), 2u);
}

TEST(EntryPoint, FailedSaveIsReportedAndLeavesNothing)
{
    ConversionRun run;
    const std::u16string model = run.WriteModel(EmptyModel());
    const std::u16string temp = run.TempFolder();
    // The output's parent folder does not exist; the export must fail without creating that folder
    // and without leaving "ScriptErr.log" in the working folder.
    const std::u16string out = run.PathOf("no-such-folder/out.zvs");
    EXPECT_EQ(K2X_Convert(model.c_str(), temp.c_str(), out.c_str(), u"P"), k2x::kSaveFailed);
    EXPECT_FALSE(fs::exists(run.Folder() / "no-such-folder"));
    EXPECT_FALSE(fs::exists("ScriptErr.log"));
}

TEST(EntryPoint, RootNameTooLongFailsAndKeepsTheEarlierFile)
{
    // A root part name longer than a record's string can hold cannot be
    // written; the earlier output stays as it was.
    ConversionRun run;
    std::ofstream(run.Folder() / "out.zvs") << "earlier";
    sk::Model model = EmptyModel();
    model.entities[0].faces.push_back(Square());
    // 65536 UTF-16 units, more than a record's string can hold.
    const std::u16string name(65536, u'a');
    EXPECT_EQ(run.Convert(model, name.c_str()), k2x::kSaveFailed);
    std::ifstream in(run.Folder() / "out.zvs");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "earlier");
}

TEST(EntryPoint, EntitiesNotAvailableStillWritesTheRoot)
{
    ConversionRun run;
    sk::Model model = EmptyModel();
    model.entities[0].faces.push_back(Square());
    sk::FaultScope faults;
    // Makes the model's entities query fail: the result is kUnavailable, yet a file with the bare
    // root part is still written.
    sk::FailOperation(sk::Operation::ModelGetEntities);
    EXPECT_EQ(run.Convert(model), k2x::kUnavailable);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.size(), 1u);
    EXPECT_TRUE(file.parts[0].shapes.empty());
}

TEST(EntryPoint, ConcurrentCallersAreSerialised)
{
    // Each thread converts its own model; with the lock both files come out
    // whole and right.
    ConversionRun a;
    ConversionRun b;
    sk::Model small = EmptyModel();
    small.entities[0].faces.push_back(Square());
    sk::Model larger = EmptyModel();
    // There are 200 squares at x = 0, 2, 4, and so on, which makes 400 triangles. The 200
    // materials cycle through 20 names with red values 0 to 19, so 20 colours are expected.
    for (int i = 0; i < 200; ++i) {
        sk::Face face = Square(i * 2.0, 0);
        face.front.material = AddColor(larger, u"c" + std::u16string(1, static_cast<char16_t>(u'a' + i % 20)),
                                       static_cast<std::uint8_t>(i % 20), 0, 0);
        larger.entities[0].faces.push_back(face);
    }
    std::int32_t ra = 1;
    std::int32_t rb = 1;
    // Three rounds, each of which overwrites both runs' files, so every round checks a fresh pair
    // of outputs.
    for (int round = 0; round < 3; ++round) {
        std::thread ta([&] { ra = a.Convert(small); });
        std::thread tb([&] { rb = b.Convert(larger); });
        ta.join();
        tb.join();
        EXPECT_EQ(ra, k2x::kOk);
        EXPECT_EQ(rb, k2x::kOk);
        EXPECT_EQ(zvs::CountTriangles(a.Read()), 2u);
        EXPECT_EQ(zvs::CountTriangles(b.Read()), 400u);
        EXPECT_EQ(b.Read().colors.size(), 20u);
    }
}

} // namespace
} // namespace convert_test
