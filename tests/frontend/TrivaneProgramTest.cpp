// The program run as a process against a stand-in converter library that
// records its arguments: binding, argument passing, INI files, exit codes.
#include "ProgramRun.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Call = std::map<std::string, std::string>;

#if defined(_WIN32)
constexpr char kProgramName[] = "Trivane.exe";
constexpr char kLibraryName[] = "Trivconv64.dll";
// GetTempPathW's first choice; the library search ends with PATH.
constexpr char kTempVariable[] = "TMP";
constexpr char kLibraryPathVariable[] = "PATH";
#else
constexpr char kProgramName[] = "trivane";
constexpr char kLibraryName[] = "libTrivconv64.so";
constexpr char kTempVariable[] = "TMPDIR";
constexpr char kLibraryPathVariable[] = "LD_LIBRARY_PATH";
#endif

class TrivaneProgram : public ::testing::Test {
protected:
    TrivaneProgram()
    {
        fs::create_directories(m_bin);
        fs::create_directories(m_work);
        fs::create_directories(m_temp);
    }

    // The program copied alone into a folder of its own, with the given
    // library (if any) beside it under the converter's file name.
    void Install(const char* library)
    {
        fs::copy_file(TRIVANE_PROGRAM, m_bin / kProgramName);
        if (library) {
            fs::copy_file(library, m_bin / kLibraryName);
        }
    }

    ProgramOutput Run(const std::vector<std::string>& arguments, const std::string& stubResult = "0",
                      EnvironmentChanges environment = {})
    {
        environment.try_emplace(kTempVariable, Utf8Of(m_temp));
#if !defined(_WIN32)
        environment.try_emplace(kLibraryPathVariable, std::nullopt);
        // With a display, trivane without parameters would open its dialog.
        environment.try_emplace("DISPLAY", std::nullopt);
        environment.try_emplace("WAYLAND_DISPLAY", std::nullopt);
#endif
        environment["TRIVANE_STUB_RECORD"] = Utf8Of(m_record);
        environment["TRIVANE_STUB_RESULT"] = stubResult;
        return RunProgram(m_bin / kProgramName, arguments, m_work, environment, Quoting::PlainQuotes);
    }

    // Every call the stand-in converter received, in order.
    std::vector<Call> Calls() const
    {
        std::vector<Call> calls;
        std::ifstream in(m_record);
        std::string line;
        while (std::getline(in, line)) {
            if (line == "call") {
                calls.emplace_back();
            } else if (!calls.empty()) {
                const std::size_t equals = line.find('=');
                calls.back()[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        return calls;
    }

    void WriteFile(const fs::path& path, const std::string& bytes) const
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // An INI file of the work folder as the program is given it: on Windows a
    // bare name would be looked up in the Windows folder.
    std::string Ini(const std::string& name) const
    {
#if defined(_WIN32)
        return Utf8Of(m_work / name);
#else
        return name;
#endif
    }

    // The system's temporary folder as the program fills it in.
    std::string SystemTemp() const { return Utf8Of(m_temp / ""); }

    test_support::ScratchFolder m_scratch;
    fs::path m_bin = m_scratch.Path() / "bin";
    fs::path m_work = m_scratch.Path() / "work";
    fs::path m_temp = m_scratch.Path() / "temp";
    fs::path m_record = m_scratch.Path() / "record.txt";
};

TEST_F(TrivaneProgram, WithoutParametersPrintsUsageAndExitsZero)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Trivane.exe opens its dialog without parameters; windows.program and dialog.window close it";
#endif
    Install(STUB_CONVERTER);
#if !defined(_WIN32)
    // The dialog's library beside the program, so that GTK is tried.
    fs::copy_file(GTK_DIALOG_LIBRARY, m_bin / fs::path(GTK_DIALOG_LIBRARY).filename());
#endif
    // No display at all, and one that cannot be opened: GTK does not start.
    const EnvironmentChanges displays[] = {{}, {{"DISPLAY", ":65535"}}};
    for (const EnvironmentChanges& display : displays) {
        const ProgramOutput run = Run({}, "-995", display);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find("usage: trivane"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TrivaneProgram, PassesTheFourArgumentsInCallOrder)
{
    Install(STUB_CONVERTER);
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs", "Root", "ignored fifth"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Call{{"skp", "m.skp"}, {"temp", "t/"}, {"zvs", "o.zvs"}, {"parts", "Root"}}));
}

TEST_F(TrivaneProgram, FillsTheSystemTemporaryFolderAndTheDefaultPartsName)
{
    Install(STUB_CONVERTER);
#if defined(_WIN32)
    // An empty quoted argument vanishes from the command line, and "/" is a
    // flag's mark there: the empty folder comes from an INI file.
    const std::string output = "C:\\out\\o.zvs";
    WriteFile(m_work / "paths.ini", "[Trivane]\nskp=m.skp\nzvs=" + output + "\n");
    const ProgramOutput run = Run({"/" + Ini("paths.ini")});
#else
    const std::string output = "/out/o.zvs";
    const ProgramOutput run = Run({"-m.skp", "", output});
#endif
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at("skp"), "m.skp");
    EXPECT_EQ(calls[0].at("temp"), SystemTemp());
    EXPECT_EQ(calls[0].at("zvs"), output);
    EXPECT_EQ(calls[0].at("parts"), "SkpParts");
}

TEST_F(TrivaneProgram, KeepsTextsExactly)
{
    Install(STUB_CONVERTER);
    // A folder without a trailing separator is the caller's choice and passes unchanged.
#if defined(_WIN32)
    const std::string folder = "C:\\一時";
#else
    const std::string folder = "/一時";
#endif
    const std::vector<std::string> arguments{"模型 一.skp", folder, "出力.zvs", "部品\U0001F600"};
    const ProgramOutput run = Run(arguments, "0", {{kTempVariable, std::nullopt}});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Call{{"skp", arguments[0]}, {"temp", arguments[1]}, {"zvs", arguments[2]},
                              {"parts", arguments[3]}}));
}

TEST_F(TrivaneProgram, EndsWithTheConvertersResultAndTellsTheFullCode)
{
    Install(STUB_CONVERTER);
    for (const std::int32_t result : {0, -995, -994, -986, -993, -1, 7, 256, -768}) {
        fs::remove(m_record);
        const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, std::to_string(result));
        EXPECT_EQ(run.exitStatus, ExpectedExitStatus(result)) << result;
        EXPECT_EQ(Calls().size(), 1u) << result;
        if (result == 0) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err.rfind("trivane: " + std::to_string(result) + ": ", 0), 0u) << run.err;
            EXPECT_EQ(run.err.back(), '\n');
        }
    }
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, "-995");
    EXPECT_EQ(run.err, std::string("trivane: -995: the model cannot be loaded") + kLineEnd);
}

TEST_F(TrivaneProgram, MissingInputOrOutputEndsWith999WithoutCalling)
{
    Install(STUB_CONVERTER);
    const std::vector<std::vector<std::string>> cases{
        {"m.skp"},
        {"m.skp", "t/"},
        {"", "t/", "o.zvs"},
        {"-", "t/", "o.zvs"},
        {"m.skp", "t/", ""},
        {"m.skp t/ o.zvs Root"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const ProgramOutput run = Run(arguments);
        EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-999)) << arguments[0];
        EXPECT_EQ(run.err.rfind("trivane: -999: ", 0), 0u) << run.err;
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(TrivaneProgram, ReadsTheIniFile)
{
    Install(STUB_CONVERTER);
    WriteFile(m_work / "full.ini", "[Trivane]\nTempPath=/t/\nskp=m.skp\nzvs=o.zvs\nPartsName=Root\n");
    WriteFile(m_work / "paths.INI", "; only the paths\n[ trivane ]\n  SKP = \"a model.skp\"\nzvs=o.zvs\n");
    WriteFile(m_work / "noOutput.ini", "[Trivane]\nskp=m.skp\nzvs=\n");
    WriteFile(m_work / "otherSection.ini", "[Other]\nskp=m.skp\nzvs=o.zvs\n");
    // The stand-in has no extended export: K2X_Convert is called all the same.
    WriteFile(m_work / "inherit.ini", "[Trivane]\nskp=m.skp\nzvs=o.zvs\nInheritMaterials=1\n");
    const struct {
        std::vector<std::string> arguments;
        std::int32_t result;
        Call call;
    } cases[] = {
        {{Ini("full.ini")}, 0, {{"skp", "m.skp"}, {"temp", "/t/"}, {"zvs", "o.zvs"}, {"parts", "Root"}}},
        {{Ini("paths.INI")},
         0,
         {{"skp", "a model.skp"}, {"temp", SystemTemp()}, {"zvs", "o.zvs"}, {"parts", "SkpParts"}}},
        {{Ini("full.ini"), "t2/", "o2.zvs", "Root2"},
         0,
         {{"skp", "m.skp"}, {"temp", "t2/"}, {"zvs", "o2.zvs"}, {"parts", "Root2"}}},
        {{Utf8Of(m_work / "full.ini")}, 0, {{"skp", "m.skp"}, {"temp", "/t/"}, {"zvs", "o.zvs"}, {"parts", "Root"}}},
        {{Ini("inherit.ini")},
         0,
         {{"skp", "m.skp"}, {"temp", SystemTemp()}, {"zvs", "o.zvs"}, {"parts", "SkpParts"}}},
        {{Ini("noOutput.ini")}, -999, {}},
        {{Ini("otherSection.ini")}, -999, {}},
        {{Ini("missing.ini")}, -999, {}},
        {{Ini("missing.ini"), "t/", "o.zvs"}, -999, {}},
#if defined(_WIN32)
        // A bare name is never looked up in the working folder.
        {{"full.ini"}, -999, {}},
#endif
    };
    for (const auto& c : cases) {
        fs::remove(m_record);
        const ProgramOutput run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, ExpectedExitStatus(c.result)) << c.arguments[0] << " " << run.err;
        const std::vector<Call> calls = Calls();
        if (c.result == 0) {
            ASSERT_EQ(calls.size(), 1u) << c.arguments[0];
            EXPECT_EQ(calls[0], c.call) << c.arguments[0];
        } else {
            EXPECT_TRUE(calls.empty()) << c.arguments[0];
        }
    }
}

// An INI file above the reader's limit is not read: the program says so,
// naming the file and the limit, besides the missing model path.
TEST_F(TrivaneProgram, SaysWhenTheIniFileIsTooLarge)
{
    Install(STUB_CONVERTER);
    const std::string head = "[Trivane]\nskp=m.skp\nzvs=o.zvs\n";
    WriteFile(m_work / "large.ini", head + std::string((1u << 20) + 1 - head.size(), ';'));
    WriteFile(m_work / "limit.ini", head + std::string((1u << 20) - head.size(), ';'));
    const ProgramOutput large = Run({Ini("large.ini")});
    EXPECT_EQ(large.exitStatus, ExpectedExitStatus(-999));
    EXPECT_NE(large.err.find("large.ini\" is larger than 1048576 bytes, the limit, and is not read"), std::string::npos)
        << large.err;
    EXPECT_TRUE(Calls().empty());
    const ProgramOutput limit = Run({Ini("limit.ini")});
    EXPECT_EQ(limit.exitStatus, 0) << limit.err;
    EXPECT_EQ(limit.err, "");
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(TrivaneProgram, ReadsAUtf16IniFile)
{
    Install(STUB_CONVERTER);
    const std::u16string text = u"[Trivane]\r\nskp=模型.skp\r\nzvs=出力.zvs\r\nPartsName=部品\r\n";
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    WriteFile(m_work / "job.ini", bytes);
    const ProgramOutput run = Run({Ini("job.ini")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at("skp"), "模型.skp");
    EXPECT_EQ(calls[0].at("zvs"), "出力.zvs");
    EXPECT_EQ(calls[0].at("parts"), "部品");
}

TEST_F(TrivaneProgram, WithoutTheLibraryEndsWith997)
{
    Install(nullptr);
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs", "Root"});
    EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-997));
    EXPECT_EQ(run.err.rfind("trivane: -997: ", 0), 0u) << run.err;
#if !defined(_WIN32)
    // Without parameters the missing library is no failure (on Windows the
    // dialog opens: dialog.window).
    EXPECT_EQ(Run({}).exitStatus, 0);
#endif
}

TEST_F(TrivaneProgram, WithoutTheEntryPointEndsWith997)
{
    Install(STUB_WITHOUT_ENTRY);
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"});
    EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-997));
    EXPECT_EQ(run.err.rfind("trivane: -997: ", 0), 0u) << run.err;
}

TEST_F(TrivaneProgram, PrefersTheLibraryBesideTheProgram)
{
    const fs::path elsewhere = m_scratch.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(STUB_WITHOUT_ENTRY, elsewhere / kLibraryName);
#if defined(_WIN32)
    // Also in a folder with a name beyond the ANSI code page.
    const char* bins[] = {"bin", "bin 部品"};
#else
    // Also in a folder whose name is not UTF-8.
    const char* bins[] = {"bin", "bin\xFF"};
#endif
    for (const char* bin : bins) {
        m_bin = m_scratch.Path() / PathOfUtf8(bin);
        fs::create_directories(m_bin);
        Install(STUB_CONVERTER);
        fs::remove(m_record);
        const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, "0", {{kLibraryPathVariable, Utf8Of(elsewhere)}});
        EXPECT_EQ(run.exitStatus, 0) << bin << ": " << run.err;
        EXPECT_EQ(Calls().size(), 1u) << bin;
    }
}

TEST_F(TrivaneProgram, FindsTheLibraryThroughTheLibrarySearch)
{
    Install(nullptr);
    const fs::path elsewhere = m_scratch.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(STUB_CONVERTER, elsewhere / kLibraryName);
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, "-986", {{kLibraryPathVariable, Utf8Of(elsewhere)}});
    EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-986)) << run.err;
    EXPECT_EQ(Calls().size(), 1u);
}

} // namespace
