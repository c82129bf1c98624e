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

// The low 8 bits of a result, as the parent process sees them; a failure
// whose low bits are all 0 still has to show as one.
int ExitStatusOf(std::int32_t result)
{
    const int low = static_cast<int>(static_cast<std::uint8_t>(result));
    return (result != 0 && low == 0) ? 1 : low;
}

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
        fs::copy_file(TRIVANE_PROGRAM, m_bin / "trivane");
        if (library) {
            fs::copy_file(library, m_bin / "libTrivconv64.so");
        }
    }

    ProgramOutput Run(const std::vector<std::string>& arguments, const std::string& stubResult = "0",
                      EnvironmentChanges environment = {})
    {
        environment.try_emplace("TMPDIR", m_temp.string());
        environment.try_emplace("LD_LIBRARY_PATH", std::nullopt);
        environment["TRIVANE_STUB_RECORD"] = m_record.string();
        environment["TRIVANE_STUB_RESULT"] = stubResult;
        return RunProgram(m_bin / "trivane", arguments, m_work, environment);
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

    ScratchFolder m_scratch;
    fs::path m_bin = m_scratch.Path() / "bin";
    fs::path m_work = m_scratch.Path() / "work";
    fs::path m_temp = m_scratch.Path() / "temp";
    fs::path m_record = m_scratch.Path() / "record.txt";
};

TEST_F(TrivaneProgram, WithoutParametersPrintsUsageAndExitsZero)
{
    Install(STUB_CONVERTER);
    const ProgramOutput run = Run({}, "-995");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("usage: trivane"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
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
    const ProgramOutput run = Run({"-m.skp", "", "/out/o.zvs"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at("skp"), "m.skp");
    EXPECT_EQ(calls[0].at("temp"), m_temp.string() + "/");
    EXPECT_EQ(calls[0].at("zvs"), "/out/o.zvs");
    EXPECT_EQ(calls[0].at("parts"), "SkpParts");
}

TEST_F(TrivaneProgram, KeepsTextsExactly)
{
    Install(STUB_CONVERTER);
    // A folder without a trailing separator is the caller's choice and passes unchanged.
    const std::vector<std::string> arguments{"模型 一.skp", "/一時", "出力.zvs", "部品\U0001F600"};
    const ProgramOutput run = Run(arguments, "0", {{"TMPDIR", std::nullopt}});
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
        EXPECT_EQ(run.exitStatus, ExitStatusOf(result)) << result;
        EXPECT_EQ(Calls().size(), 1u) << result;
        if (result == 0) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.err.rfind("trivane: " + std::to_string(result) + ": ", 0), 0u) << run.err;
            EXPECT_EQ(run.err.back(), '\n');
        }
    }
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, "-995");
    EXPECT_EQ(run.err, "trivane: -995: the model cannot be loaded\n");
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
        EXPECT_EQ(run.exitStatus, ExitStatusOf(-999)) << arguments[0];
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
    const struct {
        std::vector<std::string> arguments;
        std::int32_t result;
        Call call;
    } cases[] = {
        {{"full.ini"}, 0, {{"skp", "m.skp"}, {"temp", "/t/"}, {"zvs", "o.zvs"}, {"parts", "Root"}}},
        {{"paths.INI"},
         0,
         {{"skp", "a model.skp"}, {"temp", m_temp.string() + "/"}, {"zvs", "o.zvs"}, {"parts", "SkpParts"}}},
        {{"full.ini", "t2/", "o2.zvs", "Root2"},
         0,
         {{"skp", "m.skp"}, {"temp", "t2/"}, {"zvs", "o2.zvs"}, {"parts", "Root2"}}},
        {{(m_work / "full.ini").string()}, 0, {{"skp", "m.skp"}, {"temp", "/t/"}, {"zvs", "o.zvs"}, {"parts", "Root"}}},
        {{"noOutput.ini"}, -999, {}},
        {{"otherSection.ini"}, -999, {}},
        {{"missing.ini"}, -999, {}},
        {{"missing.ini", "t/", "o.zvs"}, -999, {}},
        {{"missing.ini", "t/", "o.zvs"}, -999, {}},
    };
    for (const auto& c : cases) {
        fs::remove(m_record);
        const ProgramOutput run = Run(c.arguments);
        EXPECT_EQ(run.exitStatus, ExitStatusOf(c.result)) << c.arguments[0] << " " << run.err;
        const std::vector<Call> calls = Calls();
        if (c.result == 0) {
            ASSERT_EQ(calls.size(), 1u) << c.arguments[0];
            EXPECT_EQ(calls[0], c.call) << c.arguments[0];
        } else {
            EXPECT_TRUE(calls.empty()) << c.arguments[0];
        }
    }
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
    const ProgramOutput run = Run({"job.ini"});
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
    EXPECT_EQ(run.exitStatus, ExitStatusOf(-997));
    EXPECT_EQ(run.err.rfind("trivane: -997: ", 0), 0u) << run.err;
    // Without parameters the missing library is no failure.
    EXPECT_EQ(Run({}).exitStatus, 0);
}

TEST_F(TrivaneProgram, WithoutTheEntryPointEndsWith997)
{
    Install(STUB_WITHOUT_ENTRY);
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"});
    EXPECT_EQ(run.exitStatus, ExitStatusOf(-997));
    EXPECT_EQ(run.err.rfind("trivane: -997: ", 0), 0u) << run.err;
}

TEST_F(TrivaneProgram, PrefersTheLibraryBesideTheProgram)
{
    const fs::path elsewhere = m_scratch.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(STUB_WITHOUT_ENTRY, elsewhere / "libTrivconv64.so");
    // Also in a folder whose name is not UTF-8.
    for (const char* bin : {"bin", "bin\xFF"}) {
        m_bin = m_scratch.Path() / bin;
        fs::create_directories(m_bin);
        Install(STUB_CONVERTER);
        fs::remove(m_record);
        const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, "0", {{"LD_LIBRARY_PATH", elsewhere.string()}});
        EXPECT_EQ(run.exitStatus, 0) << bin << ": " << run.err;
        EXPECT_EQ(Calls().size(), 1u) << bin;
    }
}

TEST_F(TrivaneProgram, FindsTheLibraryThroughTheLibrarySearch)
{
    Install(nullptr);
    const fs::path elsewhere = m_scratch.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(STUB_CONVERTER, elsewhere / "libTrivconv64.so");
    const ProgramOutput run = Run({"m.skp", "t/", "o.zvs"}, "-986", {{"LD_LIBRARY_PATH", elsewhere.string()}});
    EXPECT_EQ(run.exitStatus, ExitStatusOf(-986)) << run.err;
    EXPECT_EQ(Calls().size(), 1u);
}

} // namespace
