// K2X_ConvertWithOptions as a loading program reaches it: bound by name from
// the shared library, with progress, cancel and null options.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/ResultCodes.h"
#include "platform/DynamicLibrary.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace convert_test {
namespace {

// Fixture for every test here: the converter library is opened once per suite and both entry
// points are looked up by their exported names, so each test calls them the way a program that
// loads the library at run time would.
class ExtendedExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // TRIVCONV_LIBRARY is a UTF-8 path, converted to the platform's native string form before
        // opening.
        s_library = platform::OpenLibrary(platform::FromUtf8(TRIVCONV_LIBRARY));
        // A name that is not found leaves its pointer null; SetUp then fails each test instead of
        // letting it call through null.
        s_convert = reinterpret_cast<K2XConvertFunc>(platform::FindSymbol(s_library, "K2X_Convert"));
        s_withOptions =
            reinterpret_cast<K2XConvertWithOptionsFunc>(platform::FindSymbol(s_library, "K2X_ConvertWithOptions"));
    }
    static void TearDownTestSuite()
    {
        platform::CloseLibrary(s_library);
        s_library = nullptr;
    }
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so a missing library or symbol
        // shows as a failure naming the library rather than a crash.
        ASSERT_NE(s_library, nullptr) << "cannot load " << TRIVCONV_LIBRARY;
        ASSERT_NE(s_convert, nullptr);
        ASSERT_NE(s_withOptions, nullptr);
    }

    // Calls K2X_ConvertWithOptions with the run's temporary folder and always targets out.zvs in
    // the run's folder, so later calls in one test replace the same output; options may be null.
    std::int32_t Convert(const std::u16string& model, const K2XConvertOptions* options)
    {
        const std::u16string temp = m_run.TempFolder();
        const std::u16string out = m_run.PathOf("out.zvs");
        return s_withOptions(ToExportText(model.c_str()), ToExportText(temp.c_str()), ToExportText(out.c_str()),
                             ToExportText(u"P"), options);
    }

    // Faces: 40 at the top, 300 in a definition placed three times (one
    // instance hidden), 5 in a group: 945 that the walk goes through.
    std::u16string WriteModel()
    {
        sk::Model model = EmptyModel();
        const sk::Index red = AddColor(model, u"Red", 200, 0, 0);
        for (int i = 0; i < 40; ++i) {
            model.entities[0].faces.push_back(Square(i, 0));
        }
        const sk::Index list = AddEntities(model);
        for (int i = 0; i < 300; ++i) {
            model.entities[list].faces.push_back(Square(i, 2));
        }
        const sk::Index box = AddDefinition(model, u"Box", list);
        // Four instances 10 units apart along y; the one at i == 2 is hidden, so the walk covers
        // three copies: 40 + 3 × 300 + 5 = 945 faces.
        for (int i = 0; i < 4; ++i) {
            sk::Instance instance;
            instance.definition = box;
            instance.transform = Translation(0, 10.0 * i, 0);
            instance.hidden = i == 2;
            model.entities[0].instances.push_back(instance);
        }
        const sk::Index inner = AddEntities(model);
        for (int i = 0; i < 5; ++i) {
            model.entities[inner].faces.push_back(Square(i, 50));
        }
        // The group carries red paint so that a run with K2X_INHERIT_MATERIALS has a colour to
        // write; the progress test expects a non-empty colour table then.
        sk::Group group;
        group.entities = inner;
        group.material = red;
        model.entities[0].groups.push_back(group);
        return m_run.WriteModel(model);
    }

    static inline platform::LibraryHandle s_library = nullptr;
    static inline K2XConvertFunc s_convert = nullptr;
    static inline K2XConvertWithOptionsFunc s_withOptions = nullptr;
    ConversionRun m_run;
};

// Filled by Record: every (done, total) pair in call order, plus an optional cancel flag that
// Record raises once progress reaches half.
struct Reports {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    volatile std::uint8_t* cancel = nullptr;
};

// Progress callback; user must point to a Reports. With total 945 the flag is raised at the first
// report with done ≥ 472 (945 / 2 in integer division), and only if a flag was given.
void Record(void* user, std::uint64_t done, std::uint64_t total)
{
    auto* reports = static_cast<Reports*>(user);
    reports->calls.emplace_back(done, total);
    if (reports->cancel != nullptr && done >= total / 2) {
        *reports->cancel = 1;
    }
}

TEST_F(ExtendedExport, NullOptionsConvertAsK2XConvert)
{
    // Reference bytes from the plain K2X_Convert entry point; the options call with null options
    // must reproduce them exactly.
    const std::u16string model = WriteModel();
    const std::u16string temp = m_run.TempFolder();
    const std::u16string out = m_run.PathOf("out.zvs");
    ASSERT_EQ(s_convert(ToExportText(model.c_str()), ToExportText(temp.c_str()), ToExportText(out.c_str()),
                        ToExportText(u"P")),
              k2x::kOk);
    const std::vector<std::uint8_t> want = m_run.Output();
    ASSERT_EQ(Convert(model, nullptr), k2x::kOk);
    EXPECT_TRUE(m_run.Output() == want);

    // A path with no file behind it gives kNotLoaded, not a null-argument error.
    const std::u16string missing = m_run.PathOf("missing.json");
    EXPECT_EQ(Convert(missing, nullptr), k2x::kNotLoaded);
    // A null model path, here together with a null fourth argument and null options, gives
    // kNullArgument.
    EXPECT_EQ(s_withOptions(nullptr, ToExportText(temp.c_str()), ToExportText(out.c_str()), nullptr, nullptr),
              k2x::kNullArgument);
}

TEST_F(ExtendedExport, ProgressRisesToTheFacesOfTheWalk)
{
    const std::u16string model = WriteModel();
    Reports reports;
    // Full-size options with only the progress callback and its user pointer set: flags 0, no
    // cancel flag.
    const K2XConvertOptions options{sizeof(K2XConvertOptions), 0, Record, &reports, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(Convert(model, &options), k2x::kOk);
    ASSERT_FALSE(reports.calls.empty());
    // At most 300 reports for 945 faces, so the converter does not report after every face.
    EXPECT_LE(reports.calls.size(), 300u);
    std::uint64_t last = 0;
    // Every report carries the same total of 945. Done never falls or passes it, and the last
    // report must reach it exactly.
    for (const auto& [done, total] : reports.calls) {
        EXPECT_EQ(total, 945u);
        EXPECT_GE(done, last);
        EXPECT_LE(done, total);
        last = done;
    }
    EXPECT_EQ(last, 945u);

    // Progress and inheriting together; a structure that ends before the
    // progress fields reports nothing.
    reports.calls.clear();
    const K2XConvertOptions both{sizeof(K2XConvertOptions), K2X_INHERIT_MATERIALS, Record, &reports, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(Convert(model, &both), k2x::kOk);
    // The inherit flag does not change the counting: the last report still reaches 945.
    EXPECT_EQ(reports.calls.back().first, 945u);
    EXPECT_FALSE(m_run.Read().colors.empty());
    reports.calls.clear();
    const K2XConvertOptions shortOne{8, 0, Record, &reports, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(Convert(model, &shortOne), k2x::kOk);
    EXPECT_TRUE(reports.calls.empty());
}

TEST_F(ExtendedExport, CancelStopsWith987)
{
    const std::u16string model = WriteModel();
    // The flag is set before the call starts, so the conversion stops with kCancelled and leaves
    // no out.zvs behind.
    volatile std::uint8_t cancel = 1;
    const K2XConvertOptions before{sizeof(K2XConvertOptions), 0, nullptr, nullptr, &cancel, nullptr, nullptr, nullptr};
    EXPECT_EQ(Convert(model, &before), k2x::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(m_run.Folder() / "out.zvs"));

    // Cancelled halfway from the progress function: the walk stops soon after.
    cancel = 0;
    Reports reports;
    reports.cancel = &cancel;
    const K2XConvertOptions midway{sizeof(K2XConvertOptions), 0, Record, &reports, &cancel, nullptr, nullptr, nullptr};
    EXPECT_EQ(Convert(model, &midway), k2x::kCancelled);
    ASSERT_FALSE(reports.calls.empty());
    // The walk stops before its last face: no report reaches the total of 945.
    EXPECT_LT(reports.calls.back().first, 945u);
}

std::string Contents(const std::filesystem::path& path)
{
    // Reads the whole file in binary; a file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the file names one level deep. Comparing them as sets shows any leftover temporary file or
// unexpected new file.
std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Where symbolic links can be made here, Wood_P.bmp becomes a relative link to wood-target.bmp,
// which holds the text, and the function returns true. On Windows it is a plain file and the
// function returns false. The test uses the result as the expected is_symlink value.
bool MakeEarlierBitmap(const std::filesystem::path& folder)
{
#if !defined(_WIN32)
    std::ofstream(folder / "wood-target.bmp", std::ios::binary) << "earlier bitmap";
    std::filesystem::create_symlink("wood-target.bmp", folder / "Wood_P.bmp");
    return true;
#else
    std::ofstream(folder / "Wood_P.bmp", std::ios::binary) << "earlier bitmap";
    return false;
#endif
}

// Cancelled after the textured group: the earlier scene and bitmap stay, the
// new bitmap goes. Converted again to the end, both bitmaps are written.
TEST_F(ExtendedExport, CancelKeepsTheEarlierFilesAndRemovesItsBitmaps)
{
    sk::Model model = EmptyModel();
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.bmp", TinyBmp());
    const sk::Index stone = AddTextured(model, u"Stone", u"stone.png", TinyPng());
    const sk::Index textured = AddEntities(model);
    // Two textured faces in the group, one per material, each offset by its material's index so
    // they do not overlap.
    for (const sk::Index material : {wood, stone}) {
        sk::Face face = Square(static_cast<double>(material), 0);
        face.front.material = material;
        model.entities[textured].faces.push_back(face);
    }
    sk::Group group;
    group.entities = textured;
    model.entities[0].groups.push_back(group);
    // With these the walk has 102 faces, so Record's halfway cancel (done ≥ 51) comes well before
    // the end.
    for (int i = 0; i < 100; ++i) {
        model.entities[0].faces.push_back(Square(i, 5));
    }
    const std::u16string path = m_run.WriteModel(model);
    const std::filesystem::path folder = m_run.Folder();
    std::ofstream(folder / "out.zvs", std::ios::binary) << "earlier scene";
    // The earlier bitmap is reached through a link where the system makes
    // them: replaced, it stays a link.
    const bool linked = MakeEarlierBitmap(folder);
    // Snapshot of the folder before the cancelled run, holding the model file, the earlier scene
    // and the earlier bitmap.
    const std::set<std::string> before = FolderNames(folder);

    volatile std::uint8_t cancel = 0;
    Reports reports;
    reports.cancel = &cancel;
    const K2XConvertOptions options{sizeof(K2XConvertOptions), 0, Record, &reports, &cancel, nullptr, nullptr, nullptr};
    EXPECT_EQ(Convert(path, &options), k2x::kCancelled);
    EXPECT_TRUE(Contents(folder / "out.zvs") == "earlier scene") << "the earlier scene was replaced";
    EXPECT_TRUE(Contents(folder / "Wood_P.bmp") == "earlier bitmap") << "the earlier bitmap was replaced";
    // Nothing new stays after the cancel: neither the Stone bitmap nor any temporary file.
    EXPECT_EQ(FolderNames(folder), before);

    cancel = 0;
    // Record stops raising the flag, so the second run goes to the end; the options still point at
    // the cleared flag.
    reports.cancel = nullptr;
    ASSERT_EQ(Convert(path, &options), k2x::kOk);
    EXPECT_EQ(m_run.Read().textures.size(), 2u);
    // "BM" is the BMP file signature, so the earlier text was replaced by a real bitmap, and the
    // PNG texture was also written as BMP.
    EXPECT_EQ(Contents(folder / "Wood_P.bmp").substr(0, 2), "BM");
    EXPECT_EQ(Contents(folder / "Stone_P.bmp").substr(0, 2), "BM");
    EXPECT_EQ(std::filesystem::is_symlink(folder / "Wood_P.bmp"), linked);
    std::set<std::string> after = before;
    // The only new name is the Stone bitmap; the scene and the Wood bitmap already existed.
    after.insert("Stone_P.bmp");
    EXPECT_EQ(FolderNames(folder), after);
}

// A progress function that calls the converter again, once on its own thread
// and once from another.
struct CallAgain {
    K2XConvertFunc convert = nullptr;
    std::u16string model, temp, out, otherOut;
    std::vector<std::int32_t> nested;
    std::future<std::int32_t> other;
};

// Acts on the first report only, because after it nested is no longer empty. The call on the
// callback's own thread must be refused. The second call is started with std::async on a new
// thread, and its future is kept in other.
void ConvertAgain(void* user, std::uint64_t, std::uint64_t)
{
    auto* again = static_cast<CallAgain*>(user);
    if (!again->nested.empty()) {
        return;
    }
    again->nested.push_back(again->convert(ToExportText(again->model.c_str()), ToExportText(again->temp.c_str()),
                                           ToExportText(again->out.c_str()), ToExportText(u"P")));
    // The lambda holds only a pointer to again, which lives in the test until get() has returned.
    again->other = std::async(std::launch::async, [again] {
        return again->convert(ToExportText(again->model.c_str()), ToExportText(again->temp.c_str()),
                              ToExportText(again->otherOut.c_str()), ToExportText(u"P"));
    });
}

TEST_F(ExtendedExport, CallFromACallbackIsRefusedAndOtherThreadsWait)
{
    CallAgain again;
    again.convert = s_convert;
    again.model = WriteModel();
    again.temp = m_run.TempFolder();
    again.out = m_run.PathOf("nested.zvs");
    again.otherOut = m_run.PathOf("other.zvs");
    const K2XConvertOptions options{sizeof(K2XConvertOptions), 0, ConvertAgain, &again, nullptr, nullptr, nullptr,
                                    nullptr};
    EXPECT_EQ(Convert(again.model, &options), k2x::kOk);
    // Exactly one nested call was made, it was refused with kNestedCall, and it wrote no file.
    EXPECT_EQ(again.nested, std::vector<std::int32_t>{k2x::kNestedCall});
    EXPECT_FALSE(std::filesystem::exists(m_run.Folder() / "nested.zvs"));
    ASSERT_TRUE(again.other.valid());
    // The call from the other thread finishes with kOk and writes other.zvs, while the outer
    // output still has parts.
    EXPECT_EQ(again.other.get(), k2x::kOk);
    EXPECT_TRUE(std::filesystem::exists(m_run.Folder() / "other.zvs"));
    EXPECT_FALSE(m_run.Read().parts.empty());
}

} // namespace
} // namespace convert_test

namespace convert_test {
namespace {

struct ToldFile {
    std::u16string path;
    std::uint32_t kind;
};

// File callback; user must point to a std::vector<ToldFile>, which receives a copy of the path.
void RecordFile(void* user, const char16_t* path, std::uint32_t kind)
{
    static_cast<std::vector<ToldFile>*>(user)->push_back({path, kind});
}

std::u16string FileName(const std::u16string& path)
{
    // Returns the name after the last '/' or '\\'. With neither present, find_last_of gives npos
    // and npos + 1 wraps to 0, so the whole path comes back.
    return path.substr(path.find_last_of(u"/\\") + 1);
}

// A program that runs the conversion in a process of its own learns every
// file the conversion creates, before it is written, and whether it stays.
TEST_F(ExtendedExport, TellsEachFileItCreatesBeforeWritingIt)
{
    sk::Model model = EmptyModel();
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.png", TinyPng());
    sk::Face face = Square();
    face.front.material = wood;
    model.entities[0].faces.push_back(face);
    const std::u16string path = m_run.WriteModel(model);

    using Kinds = std::set<std::uint32_t>;
    // The first pass writes where no output exists yet; the second runs over the files the first
    // left behind.
    for (const bool again : {false, true}) {
        std::vector<ToldFile> told;
        // Value-initialised: flags 0 and no progress or cancel. Only the size and the file
        // callback are then set.
        K2XConvertOptions options{};
        options.size = sizeof(options);
        options.file = RecordFile;
        options.fileUser = &told;
        ASSERT_EQ(Convert(path, &options), k2x::kOk);
        std::map<std::u16string, Kinds> kinds;
        std::size_t temporaries = 0;
        for (const ToldFile& file : told) {
            // Kinds are gathered per file name, so a name reported several times collects every
            // kind it was reported with.
            kinds[FileName(file.path)].insert(file.kind);
            temporaries += FileName(file.path).starts_with(u".~trv") ? 1 : 0;
        }
        // Each temporary file is gone when the call returns; the others stay.
        for (const ToldFile& file : told) {
            // Any name ever reported as temporary must be gone after the call, and every other
            // reported file must exist.
            EXPECT_EQ(std::filesystem::exists(platform::ToUtf8(file.path)),
                      !kinds[FileName(file.path)].contains(K2X_FILE_TEMPORARY))
                << platform::ToUtf8(file.path);
        }
        SCOPED_TRACE(again);
        // Made where no file was, then filled in; the second time only replaced.
        const Kinds stays = again ? Kinds{K2X_FILE_REPLACED} : Kinds{K2X_FILE_CREATED, K2X_FILE_REPLACED};
        EXPECT_EQ(kinds[u"Wood_P.bmp"], stays);
        EXPECT_EQ(kinds[u"out.zvs"], again ? Kinds{K2X_FILE_REPLACED} : Kinds{K2X_FILE_CREATED});
        EXPECT_EQ(kinds[u"wood.png"], Kinds{K2X_FILE_TEMPORARY});  // the image as the model holds it
        if (again) {
            // The new bitmap waits beside the earlier one until the save.
            EXPECT_TRUE(kinds[u"Wood_P~1.bmp"].contains(K2X_FILE_TEMPORARY));
        }
        EXPECT_GE(temporaries, 2u);  // the output's and the bitmap's own
    }
}

} // namespace
} // namespace convert_test
