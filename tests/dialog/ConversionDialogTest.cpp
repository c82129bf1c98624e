/*
 * Tests the conversion dialog's logic without a real window, plus the output-path, filter and text
 * helpers it uses. FakeWindow keeps edit texts in a map and records each message shown, in order.
 * FakeConvert stands in for the converter entry point: it appends its arguments to g_calls and
 * returns g_result. The fixture resets both globals, plugs FakeConvert into the loader and runs
 * OnInitDialog; tests then fill fields with Type, call OnConvert or OnBrowse, and compare the
 * recorded messages and calls.
 */
#include "frontend/ConversionDialog.h"
#include "frontend/DialogTexts.h"
#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

namespace {

// The edit controls and the message boxes, without a window.
class FakeWindow : public IConversionDialogWindow {
public:
    // A field never written reads as empty, as an untouched edit control would.
    std::u16string FieldText(DialogField field) const override
    {
        const auto found = fields.find(field);
        return found == fields.end() ? std::u16string() : found->second;
    }
    void SetFieldText(DialogField field, std::u16string_view text) override { fields[field] = text; }
    void ShowMessage(DialogMessage message) override { messages.push_back(message); }

    // Tests write this map directly through Type; the dialog writes it through SetFieldText.
    std::map<DialogField, std::u16string> fields;
    // Kept in order so a test can compare the whole sequence of boxes shown.
    std::vector<DialogMessage> messages;
};

// The converter's calls, in the entry point's argument order.
struct ConverterCall {
    std::u16string skp, temp, zvs, parts;
};
// Global because FakeConvert is a plain function pointer with no context; the fixture clears it so
// calls never leak between tests.
std::vector<ConverterCall> g_calls;
// Zero is taken as success; any other value, such as -995, makes the dialog show Failed.
std::int32_t g_result = 0;

std::int32_t FakeConvert(const char16_t* skp, const char16_t* temp, const char16_t* zvs, const char16_t* parts)
{
    g_calls.push_back({skp, temp, zvs, parts});
    return g_result;
}

class ConversionDialogTest : public testing::Test {
protected:
    // The members are built first, so the dialog already holds &loader when FakeConvert is
    // installed; it still takes effect because the dialog reads m_pfnConvert through that pointer
    // on each convert.
    ConversionDialogTest()
    {
        g_calls.clear();
        g_result = 0;
        loader.m_pfnConvert = FakeConvert;
        dialog.OnInitDialog();
    }

    void Type(DialogField field, std::u16string text) { window.fields[field] = std::move(text); }

    // Declared before dialog so both exist when dialog's initializer takes a reference to window
    // and the address of loader.
    FakeWindow window;
    CK2XLoader loader;
    CConversionDialog dialog{window, &loader};
};

using Messages = std::vector<DialogMessage>;
constexpr DialogMessage kSucceeded = DialogMessage::Succeeded;
constexpr DialogMessage kFailed = DialogMessage::Failed;

struct OutputCase {
    const char16_t* model;
    const char16_t* output;
};

// Only the last extension of the file name is replaced, whatever its case; a name without one gets
// ".zvs" appended, and a bare trailing dot is dropped, so "house." becomes "house.zvs".
TEST(OutputPath, ReplacesTheExtensionOfTheFileNameOnly)
{
    const OutputCase cases[] = {
        {u"C:\\models\\house.skp", u"C:\\models\\house.zvs"},
        {u"/home/user/house.skp", u"/home/user/house.zvs"},
        {u"C:\\models\\house.SKP", u"C:\\models\\house.zvs"},
        {u"C:\\models\\house.v2.skp", u"C:\\models\\house.v2.zvs"},
        {u"C:\\models\\house", u"C:\\models\\house.zvs"},
        {u"C:\\models\\house.", u"C:\\models\\house.zvs"},
        {u"house.skp", u"house.zvs"},
        // A dot in a folder name is no extension: the output stays beside the model.
        {u"C:\\my.folder\\model", u"C:\\my.folder\\model.zvs"},
        {u"/home/user/my.folder/model", u"/home/user/my.folder/model.zvs"},
        {u"C:\\my.folder/sub\\model", u"C:\\my.folder/sub\\model.zvs"},
        // Nor is the leading dot of a hidden file's name.
        {u".skp", u".skp.zvs"},
        {u"C:\\models\\.skp", u"C:\\models\\.skp.zvs"},
        {u"/home/user/.house.skp", u"/home/user/.house.zvs"},
        {u"C:\\\u30e2\u30c7\u30eb\\\u5bb6.skp", u"C:\\\u30e2\u30c7\u30eb\\\u5bb6.zvs"},
    };
    for (const OutputCase& c : cases) {
        // Printing the model names the failing case, since one test covers the whole table.
        EXPECT_EQ(OutputPathFor(c.model), c.output) << "model " << testing::PrintToString(std::u16string(c.model));
    }
}

// A separate dialog on a loader with preset paths checks that OnInitDialog copies them into both
// fields.
TEST_F(ConversionDialogTest, StartsWithTheLoadersArguments)
{
    CK2XLoader given;
    given.m_params.m_strSkpPath = u"in.skp";
    given.m_params.m_strZvsPath = u"out.zvs";
    FakeWindow shown;
    CConversionDialog opened(shown, &given);
    opened.OnInitDialog();
    EXPECT_EQ(shown.fields[DialogField::SkpPath], u"in.skp");
    EXPECT_EQ(shown.fields[DialogField::ZvsPath], u"out.zvs");

    // In dialog mode the loader holds an empty command line's arguments.
    EXPECT_EQ(window.fields[DialogField::SkpPath], u"");
    EXPECT_EQ(window.fields[DialogField::ZvsPath], u"");
    EXPECT_EQ(dialog.m_params.m_strPartsName, u"SkpParts");
}

// Three attempts: both fields empty, only the model, only the output; each must fail before
// reaching the converter.
TEST_F(ConversionDialogTest, EmptyFieldsFailWithoutCallingTheConverter)
{
    dialog.OnConvert();
    Type(DialogField::SkpPath, u"C:\\in.skp");
    dialog.OnConvert();
    Type(DialogField::SkpPath, u"");
    Type(DialogField::ZvsPath, u"C:\\out.zvs");
    dialog.OnConvert();
    EXPECT_EQ(window.messages, Messages({kFailed, kFailed, kFailed}));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ConversionDialogTest, ConvertsTheTypedPathsEveryTime)
{
    Type(DialogField::SkpPath, u"C:\\in.skp");
    Type(DialogField::ZvsPath, u"D:\\typed.zvs");
    dialog.OnConvert();
    // The call is still made and recorded, so three calls are expected although one fails.
    g_result = -995;
    dialog.OnConvert();
    g_result = 0;
    Type(DialogField::ZvsPath, u"D:\\again.zvs");
    dialog.OnConvert();

    EXPECT_EQ(window.messages, Messages({kSucceeded, kFailed, kSucceeded}));
    ASSERT_EQ(g_calls.size(), 3u);
    const std::u16string temp = platform::TempFolder();
    for (const ConverterCall& call : g_calls) {
        EXPECT_EQ(call.skp, u"C:\\in.skp");
        EXPECT_EQ(call.temp, temp);
        EXPECT_EQ(call.parts, u"SkpParts");
    }
    EXPECT_EQ(g_calls[0].zvs, u"D:\\typed.zvs");
    EXPECT_EQ(g_calls[2].zvs, u"D:\\again.zvs");
    // The fields are left as typed, and the dialog's own temporary folder
    // stays empty, so each conversion takes the system's afresh.
    EXPECT_EQ(window.fields[DialogField::ZvsPath], u"D:\\again.zvs");
    EXPECT_EQ(dialog.m_params.m_strTempPath, u"");
}

// The output path is derived from the chosen model by OutputPathFor's rule, overwriting what was
// typed.
TEST_F(ConversionDialogTest, BrowsingReplacesBothFields)
{
    Type(DialogField::SkpPath, u"C:\\typed.skp");
    Type(DialogField::ZvsPath, u"D:\\typed.zvs");
    dialog.OnBrowse(u"E:\\models\\house.skp");
    EXPECT_EQ(window.fields[DialogField::SkpPath], u"E:\\models\\house.skp");
    EXPECT_EQ(window.fields[DialogField::ZvsPath], u"E:\\models\\house.zvs");

    dialog.OnConvert();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].skp, u"E:\\models\\house.skp");
    EXPECT_EQ(g_calls[0].zvs, u"E:\\models\\house.zvs");
}

TEST_F(ConversionDialogTest, WithoutTheConverterEveryConvertFails)
{
    // Cleared after OnInitDialog, so the dialog must check the converter at convert time.
    loader.m_pfnConvert = nullptr;
    Type(DialogField::SkpPath, u"C:\\in.skp");
    Type(DialogField::ZvsPath, u"C:\\out.zvs");
    dialog.OnConvert();
    dialog.OnConvert();
    EXPECT_EQ(window.messages, Messages({kFailed, kFailed}));
}

// With no loader at all, OnConvert returns silently, unlike a loader without a converter, which
// shows Failed.
TEST_F(ConversionDialogTest, WithoutALoaderConvertShowsNothing)
{
    FakeWindow shown;
    CConversionDialog unbound(shown, nullptr);
    unbound.OnInitDialog();
    shown.fields[DialogField::SkpPath] = u"C:\\in.skp";
    shown.fields[DialogField::ZvsPath] = u"C:\\out.zvs";
    unbound.OnConvert();
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_TRUE(g_calls.empty());
}

// The pattern keeps its leading blank and the description its trailing one; neither side keeps the
// bar.
TEST(DialogTexts, FilterSplitsAtTheBarKeepingItsBlanks)
{
    for (DialogLanguage language : {DialogLanguage::English, DialogLanguage::Japanese}) {
        const FileFilter filter = SplitFileFilter(DialogTextsFor(language).fileFilter);
        EXPECT_EQ(filter.pattern, u" *.skp");
        EXPECT_EQ(filter.description.back(), u' ');
        EXPECT_EQ(filter.description.find(u'|'), std::u16string_view::npos);
    }
    EXPECT_EQ(SplitFileFilter(DialogTextsFor(DialogLanguage::English).fileFilter).description,
              u"SketchUp Files(*.skp) ");
}

TEST(DialogTexts, StringTableHasFourEntriesInEachLanguage)
{
    for (DialogLanguage language : {DialogLanguage::English, DialogLanguage::Japanese}) {
        const DialogTexts& texts = DialogTextsFor(language);
        EXPECT_EQ(texts.String(IDS_FILE_FILTER), texts.fileFilter);
        EXPECT_EQ(texts.String(IDS_FILE_TITLE), texts.fileTitle);
        EXPECT_EQ(texts.String(IDS_CONVERT_SUCCEEDED), texts.convertSucceeded);
        EXPECT_EQ(texts.String(IDS_CONVERT_FAILED), texts.convertFailed);
        // Ids outside the four give an empty string.
        EXPECT_TRUE(texts.String(2000).empty());
        EXPECT_TRUE(texts.String(2005).empty());
    }
    // The Japanese texts arrive as UTF-16, not as bytes.
    EXPECT_EQ(DialogTextsFor(DialogLanguage::Japanese).convertFailed, u"\u5909\u63db\u5931\u6557");
}

// Japanese only for "ja" alone or followed by '_', '.' or '@'; the match is case-sensitive, so
// "JA_JP" and "jam_JM" fall back to English, as does an empty locale.
TEST(DialogTexts, JapaneseOnlyForTheJapaneseLanguage)
{
    const std::pair<const char*, DialogLanguage> cases[] = {
        {"ja_JP.UTF-8", DialogLanguage::Japanese}, {"ja_JP.eucJP", DialogLanguage::Japanese},
        {"ja", DialogLanguage::Japanese},          {"ja.UTF-8", DialogLanguage::Japanese},
        {"ja@cjknarrow", DialogLanguage::Japanese}, {"en_US.UTF-8", DialogLanguage::English},
        {"C.UTF-8", DialogLanguage::English},      {"C", DialogLanguage::English},
        {"POSIX", DialogLanguage::English},        {"", DialogLanguage::English},
        {"jam_JM", DialogLanguage::English},       {"JA_JP", DialogLanguage::English},
        {"fr_FR@euro", DialogLanguage::English},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(DialogLanguageOfLocale(locale), language) << locale;
    }
}

} // namespace
