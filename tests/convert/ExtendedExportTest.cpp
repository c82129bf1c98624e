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
#include <map>
#include <vector>

namespace convert_test {
namespace {

class ExtendedExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_library = platform::OpenLibrary(platform::FromUtf8(TRIVCONV_LIBRARY));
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
        ASSERT_NE(s_library, nullptr) << "cannot load " << TRIVCONV_LIBRARY;
        ASSERT_NE(s_convert, nullptr);
        ASSERT_NE(s_withOptions, nullptr);
    }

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

struct Reports {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    volatile std::uint8_t* cancel = nullptr;
};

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
    const std::u16string model = WriteModel();
    const std::u16string temp = m_run.TempFolder();
    const std::u16string out = m_run.PathOf("out.zvs");
    ASSERT_EQ(s_convert(ToExportText(model.c_str()), ToExportText(temp.c_str()), ToExportText(out.c_str()),
                        ToExportText(u"P")),
              k2x::kOk);
    const std::vector<std::uint8_t> want = m_run.Output();
    ASSERT_EQ(Convert(model, nullptr), k2x::kOk);
    EXPECT_TRUE(m_run.Output() == want);

    const std::u16string missing = m_run.PathOf("missing.json");
    EXPECT_EQ(Convert(missing, nullptr), k2x::kNotLoaded);
    EXPECT_EQ(s_withOptions(nullptr, ToExportText(temp.c_str()), ToExportText(out.c_str()), nullptr, nullptr),
              k2x::kNullArgument);
}

TEST_F(ExtendedExport, ProgressRisesToTheFacesOfTheWalk)
{
    const std::u16string model = WriteModel();
    Reports reports;
    const K2XConvertOptions options{sizeof(K2XConvertOptions), 0, Record, &reports, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(Convert(model, &options), k2x::kOk);
    ASSERT_FALSE(reports.calls.empty());
    EXPECT_LE(reports.calls.size(), 300u);
    std::uint64_t last = 0;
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
    volatile std::uint8_t cancel = 1;
    const K2XConvertOptions before{sizeof(K2XConvertOptions), 0, nullptr, nullptr, &cancel, nullptr, nullptr, nullptr};
    EXPECT_EQ(Convert(model, &before), k2x::kCancelled);
    const zvs::File nothing = m_run.Read();
    ASSERT_EQ(nothing.parts.size(), 1u);
    EXPECT_TRUE(nothing.parts[0].children.empty());
    EXPECT_TRUE(nothing.parts[0].shapes.empty());

    // Cancelled halfway from the progress function: the walk stops soon after.
    cancel = 0;
    Reports reports;
    reports.cancel = &cancel;
    const K2XConvertOptions midway{sizeof(K2XConvertOptions), 0, Record, &reports, &cancel, nullptr, nullptr, nullptr};
    EXPECT_EQ(Convert(model, &midway), k2x::kCancelled);
    ASSERT_FALSE(reports.calls.empty());
    EXPECT_LT(reports.calls.back().first, 945u);
}

} // namespace
} // namespace convert_test

namespace convert_test {
namespace {

struct ToldFile {
    std::u16string path;
    std::uint32_t kind;
};

void RecordFile(void* user, const char16_t* path, std::uint32_t kind)
{
    static_cast<std::vector<ToldFile>*>(user)->push_back({path, kind});
}

std::u16string FileName(const std::u16string& path)
{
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

    for (const std::uint32_t stays : {K2X_FILE_CREATED, K2X_FILE_REPLACED}) {
        std::vector<ToldFile> told;
        K2XConvertOptions options{};
        options.size = sizeof(options);
        options.file = RecordFile;
        options.fileUser = &told;
        ASSERT_EQ(Convert(path, &options), k2x::kOk);
        std::map<std::u16string, std::uint32_t> kinds;
        for (const ToldFile& file : told) {
            EXPECT_TRUE(kinds.emplace(FileName(file.path), file.kind).second) << platform::ToUtf8(file.path);
            // Each temporary file is gone when the call returns; the others stay.
            EXPECT_EQ(std::filesystem::exists(platform::ToUtf8(file.path)), file.kind != K2X_FILE_TEMPORARY)
                << platform::ToUtf8(file.path);
        }
        SCOPED_TRACE(stays);
        EXPECT_EQ(kinds[u"out.zvs"], stays);
        EXPECT_EQ(kinds[u"Wood_P.bmp"], stays);
        EXPECT_EQ(kinds[u"wood.png"], K2X_FILE_TEMPORARY);  // the image as the model holds it
        // The output's and the bitmap's own temporary files.
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [](const ToldFile& file) { return FileName(file.path).starts_with(u".~trv"); }),
                  2);
        EXPECT_EQ(told.size(), 5u);
    }
}

} // namespace
} // namespace convert_test
