/*
 * Unit tests for the front end's command-line reading and the conversion loader. Tables of cases
 * pass parameter lists through ParseCommandLine and compare the parameter count and all four
 * CK2XParams fields. INI files are written into a per-test scratch folder and passed as the first
 * parameter. ScopedVariable changes the temporary-folder variables for a scope and restores them.
 * The loader's Convert is bound to a recording function, so the order of its checks and the
 * arguments it passes can be seen.
 */
#include "ScratchFolder.h"
#include "client/K2XLoader.h"
#include "client/ResultMeaning.h"
#include "frontend/K2XCommandLineInfo.h"
#include "platform/CommandLine.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::u16string>;

struct ParseCase {
    const char* what;
    Strings parameters;
    int count;
    // The parameters expected after parsing; fields not given keep their defaults.
    CK2XParams expected;
};

// Defaults to the parts name expected when neither a parameter nor an INI key sets one.
CK2XParams Params(std::u16string skp, std::u16string temp, std::u16string zvs, std::u16string parts = u"SkpParts")
{
    CK2XParams params;
    params.m_strSkpPath = std::move(skp);
    params.m_strTempPath = std::move(temp);
    params.m_strZvsPath = std::move(zvs);
    params.m_strPartsName = std::move(parts);
    return params;
}

// Each field is compared separately, so a failure shows which field differs and for which case.
void ExpectParams(const CK2XParams& actual, const CK2XParams& expected, const char* what)
{
    EXPECT_EQ(actual.m_strSkpPath, expected.m_strSkpPath) << what;
    EXPECT_EQ(actual.m_strTempPath, expected.m_strTempPath) << what;
    EXPECT_EQ(actual.m_strZvsPath, expected.m_strZvsPath) << what;
    EXPECT_EQ(actual.m_strPartsName, expected.m_strPartsName) << what;
}

template <std::size_t N>
void ExpectParsed(const ParseCase (&cases)[N])
{
    for (const ParseCase& c : cases) {
        // A fresh parser per case, so no state carries over between cases.
        CK2XCommandLineInfo info;
        ParseCommandLine(info, c.parameters);
        EXPECT_EQ(info.m_nParamCount, c.count) << c.what;
        ExpectParams(info.m_params, c.expected, c.what);
    }
}

TEST(CommandLine, PlacesParametersByPosition)
{
    // Positions one to four fill the model, temporary, output and parts fields; further parameters
    // are counted but ignored. One leading minus, and on Windows a leading slash, is stripped
    // before a parameter is placed.
    const ParseCase cases[] = {
        {"none", {}, 0, Params(u"", u"", u"")},
        {"model only", {u"m.skp"}, 1, Params(u"m.skp", u"", u"")},
        {"all four", {u"m.skp", u"t/", u"o.zvs", u"Root"}, 4, Params(u"m.skp", u"t/", u"o.zvs", u"Root")},
        {"fifth ignored but counted", {u"m.skp", u"t/", u"o.zvs", u"Root", u"extra"}, 5,
         Params(u"m.skp", u"t/", u"o.zvs", u"Root")},
        {"leading minus removed", {u"-m.skp", u"-t/"}, 2, Params(u"m.skp", u"t/", u"")},
        {"only the first minus removed", {u"--m.skp"}, 1, Params(u"-m.skp", u"", u"")},
#if defined(_WIN32)
        {"slash is a flag's mark too", {u"/models/m.skp"}, 1, Params(u"models/m.skp", u"", u"")},
#else
        {"slash begins an absolute path", {u"/models/m.skp"}, 1, Params(u"/models/m.skp", u"", u"")},
#endif
        {"a lone minus is an empty parameter", {u"-", u"t/", u"o.zvs"}, 3, Params(u"", u"t/", u"o.zvs")},
        {"empty parameters keep their place", {u"m.skp", u"", u"o.zvs"}, 3, Params(u"m.skp", u"", u"o.zvs")},
        {"blanks stay in a parameter", {u"a b c d"}, 1, Params(u"a b c d", u"", u"")},
        {"non-ASCII kept", {u"模型.skp", u"一時/", u"出力.zvs", u"部品"}, 4,
         Params(u"模型.skp", u"一時/", u"出力.zvs", u"部品")},
    };
    ExpectParsed(cases);
}

TEST(CommandLine, RecognisesIniFilesByTheirLastThreeLetters)
{
    // Only the last three letters count, in any case, with no dot required; "in" is too short.
    EXPECT_TRUE(NamesIniFile(u"job.ini"));
    EXPECT_TRUE(NamesIniFile(u"JOB.INI"));
    EXPECT_TRUE(NamesIniFile(u"job.iNi"));
    EXPECT_TRUE(NamesIniFile(u"jobini"));
    EXPECT_TRUE(NamesIniFile(u"ini"));
    EXPECT_FALSE(NamesIniFile(u"in"));
    EXPECT_FALSE(NamesIniFile(u"job.ini.skp"));
    EXPECT_FALSE(NamesIniFile(u"job.inix"));
    EXPECT_FALSE(NamesIniFile(u""));
}

class IniCommandLine : public ::testing::Test {
protected:
    std::u16string WriteIni(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_scratch.Path() / name;
        // Written in binary, so "\n" stays a single line feed on every platform.
        std::ofstream(path, std::ios::binary) << text;
        return platform::FromUtf8(path.string());
    }

    test_support::ScratchFolder m_scratch;
};

TEST_F(IniCommandLine, ReadsTheFourKeysAndLetsLaterParametersOverride)
{
    const std::u16string full =
        WriteIni("full.ini", "[Trivane]\nTempPath=/t/\nskp=m.skp\nzvs=o.zvs\nPartsName=Root\n");
    // Exercises a section name in another case, a key in another case with blanks around "=", a
    // quoted value and an empty value.
    const std::u16string partial = WriteIni("partial.INI", "[trivane]\nSKP = m.skp\nzvs=\"o.zvs\"\nPartsName=\n");
    const std::u16string noDot = WriteIni("jobini", "[Trivane]\nskp=m.skp\n");
    const std::u16string other = WriteIni("other.ini", "[Other]\nskp=m.skp\nzvs=o.zvs\n");
    // A missing file still counts as one parameter but sets nothing. Parameters two to four
    // override the file's values, even when they are empty.
    const ParseCase cases[] = {
        {"all keys", {full}, 1, Params(u"m.skp", u"/t/", u"o.zvs", u"Root")},
        {"missing and empty keys leave defaults", {partial}, 1, Params(u"m.skp", u"", u"o.zvs")},
        {"no dot before ini", {noDot}, 1, Params(u"m.skp", u"", u"")},
        {"keys of another section", {other}, 1, Params(u"", u"", u"")},
        {"missing file", {full + u".gone.ini"}, 1, Params(u"", u"", u"")},
        {"parameters 2 to 4 override", {full, u"t2/", u"o2.zvs", u"Root2"}, 4,
         Params(u"m.skp", u"t2/", u"o2.zvs", u"Root2")},
        {"empty parameter overrides too", {full, u"", u"o2.zvs"}, 3, Params(u"m.skp", u"", u"o2.zvs", u"Root")},
        {"option prefix removed before the check", {u"-" + full}, 1, Params(u"m.skp", u"/t/", u"o.zvs", u"Root")},
    };
    ExpectParsed(cases);
}

TEST_F(IniCommandLine, TakesAtMost511UnitsOfAValue)
{
    const std::string longName(700, 'p');
    const std::u16string ini = WriteIni("long.ini", "[Trivane]\nPartsName=" + longName + "\n");
    CK2XCommandLineInfo info;
    ParseCommandLine(info, {ini});
    // The 700 characters are cut to 511.
    EXPECT_EQ(info.m_params.m_strPartsName, std::u16string(511, u'p'));
}

TEST(QuotedCommandLine, SplitsAtQuotesAndDropsBlankPieces)
{
    const struct {
        const char16_t* raw;
        Strings pieces;
    } cases[] = {
        {u"\"m.skp\" \"t\\\" \"o.zvs\" \"P\"", {u"m.skp", u"t\\", u"o.zvs", u"P"}},
        {u"\"m.skp\" \"\" \"o.zvs\"", {u"m.skp", u"o.zvs"}},
        {u"m.skp t o.zvs P", {u"m.skp t o.zvs P"}},
        {u"\"a b\"  c d \"e\"", {u"a b", u"  c d ", u"e"}},
        {u"\"\"\"x\"\"\"", {u"x"}},
        {u"   ", {}},
        {u"", {}},
        {u"\"unclosed", {u"unclosed"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::SplitAtQuotes(c.raw), c.pieces) << platform::ToUtf8(c.raw);
    }
}

// An environment variable set or removed for a scope. On Windows _putenv_s
// changes the process environment that GetTempPathW reads too.
class ScopedVariable {
public:
    // The old value is remembered only when the variable exists, so the destructor either restores
    // it or removes the variable.
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Set(value);
    }
    // Destroyed in reverse order. In the temporary-folder test, fallback is undone first, then
    // noChoice restores the scratch value set by choice, then choice restores the original.
    ~ScopedVariable() { Set(m_old ? m_old->c_str() : nullptr); }

private:
    void Set(const char* value) const
    {
#if defined(_WIN32)
        ::_putenv_s(m_name.c_str(), value ? value : "");
#else
        if (value) {
            ::setenv(m_name.c_str(), value, 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
#endif
    }

    std::string m_name;
    std::optional<std::string> m_old;
};

// The variable that names the temporary folder, and the one the system falls
// back on without it (nothing: the fixed folder).
struct TempVariable {
    const char* name;
    const char* value;
    std::u16string folder;
};
#if defined(_WIN32)
// GetTempPathW takes TMP, then TEMP.
const TempVariable kTempChoice{"TMP", "C:\\var\\scratch", u"C:\\var\\scratch\\"};
const TempVariable kTempFallback{"TEMP", "C:\\other", u"C:\\other\\"};
#else
const TempVariable kTempChoice{"TMPDIR", "/var/scratch", u"/var/scratch/"};
// On POSIX both entries name TMPDIR, and null means unset, so the system falls back on /tmp/.
const TempVariable kTempFallback{"TMPDIR", nullptr, u"/tmp/"};
#endif

TEST(K2XLoader, CanConvertFillsOnlyAnEmptyTemporaryFolder)
{
    const ScopedVariable choice(kTempChoice.name, kTempChoice.value);
    CK2XLoader loader;
    loader.m_params = Params(u"m.skp", u"", u"o.zvs");
    // An empty temporary path is filled from the environment with a trailing separator, while one
    // that is already given stays as it is. A missing output or model path makes CanConvert false,
    // but the folder is still filled.
    EXPECT_TRUE(loader.CanConvert());
    EXPECT_EQ(loader.m_params.m_strTempPath, kTempChoice.folder);

    loader.m_params.m_strTempPath = u"given";
    EXPECT_TRUE(loader.CanConvert());
    EXPECT_EQ(loader.m_params.m_strTempPath, u"given");

    const ScopedVariable noChoice(kTempChoice.name, nullptr);
    const ScopedVariable fallback(kTempFallback.name, kTempFallback.value);
    loader.m_params = Params(u"m.skp", u"", u"");
    EXPECT_FALSE(loader.CanConvert());
    EXPECT_EQ(loader.m_params.m_strTempPath, kTempFallback.folder);
    loader.m_params = Params(u"", u"t/", u"o.zvs");
    EXPECT_FALSE(loader.CanConvert());
}

struct Call {
    std::u16string skp, temp, zvs, parts;
};
// A global, because the loader calls a plain function pointer that carries no context; each test
// that records clears it first.
std::vector<Call> g_calls;

std::int32_t RecordingConvert(const char16_t* skp, const char16_t* temp, const char16_t* zvs, const char16_t* parts)
{
    g_calls.push_back({skp, temp, zvs, parts});
    // A value the test can recognise, to show that Convert hands back the bound function's result
    // unchanged.
    return -986;
}

TEST(K2XLoader, ConvertChecksBindingThenPathsThenCallsInCallOrder)
{
    g_calls.clear();
    CK2XLoader loader;
    loader.m_params = Params(u"m.skp", u"t/", u"o.zvs", u"Root");
    // Parameters are complete here, so this result shows that the binding is checked before the
    // paths.
    EXPECT_EQ(loader.Convert(), kResultNotBound);

    loader.m_pfnConvert = RecordingConvert;
    loader.m_params.m_strZvsPath.clear();
    EXPECT_EQ(loader.Convert(), kResultMissingPath);
    // A missing path is reported without calling the bound function.
    EXPECT_TRUE(g_calls.empty());

    loader.m_params.m_strZvsPath = u"o.zvs";
    EXPECT_EQ(loader.Convert(), -986);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].skp, u"m.skp");
    EXPECT_EQ(g_calls[0].temp, u"t/");
    EXPECT_EQ(g_calls[0].zvs, u"o.zvs");
    EXPECT_EQ(g_calls[0].parts, u"Root");
}

TEST(ResultMeaning, NamesTheFullCode)
{
    // Each line has the form "trivane: code: meaning"; a code without its own text gets the
    // general failure text.
    EXPECT_EQ(FailureLine(-995), u"trivane: -995: the model cannot be loaded");
    EXPECT_EQ(FailureLine(-994), u"trivane: -994: the ZVS file could not be written");
    EXPECT_EQ(FailureLine(12345), u"trivane: 12345: the conversion failed");
}

} // namespace
