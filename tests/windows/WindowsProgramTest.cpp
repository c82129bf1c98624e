// Trivane.exe as a process: raw command lines handed to CreateProcessW, INI
// files by path and by bare name, exit codes as 32-bit values, and
// conversions through folders and files with non-ASCII names. A stand-in
// converter records the four arguments it receives; the real one converts.
#include "ChildProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Utf8(std::wstring_view text)
{
    // Empty input returns at once, so the size query below never runs with a zero length.
    if (text.empty()) {
        return {};
    }
    // The first call has no output buffer and only answers the byte count. Because the length is
    // passed explicitly, that count holds no terminating NUL, so the string is sized exactly.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The folder of this test program, where the build puts Trivane.exe and Trivconv64.dll.
fs::path BuildFolder()
{
    wchar_t path[MAX_PATH] = {};
    // A null module handle names this test executable. The answered length excludes the
    // terminator.
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(std::wstring(path, length)).parent_path();
}

// With its trailing backslash, as the system gives it.
std::wstring SystemTempFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    // The buffer allows MAX_PATH + 1 characters, and the answered length excludes the terminator,
    // so the string ends at the trailing backslash.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, path);
    return std::wstring(path, length);
}

std::wstring WindowsFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    // On success the answered length excludes the terminator. Unlike the temporary folder, this
    // path has no trailing backslash, so callers join it with the / operator.
    const UINT length = ::GetWindowsDirectoryW(path, MAX_PATH + 1);
    return std::wstring(path, length);
}

// Every %NAME% of the text replaced by its value.
std::wstring Expand(std::wstring text, const std::map<std::wstring, std::wstring>& values)
{
    for (const auto& [name, value] : values) {
        const std::wstring key = L"%" + name + L"%";
        // The search resumes after the inserted value, so a value that contains its own key is not
        // expanded again. For example, "%P%-%P%" with P = "x" gives "x-x". Names are applied in
        // map order, so a key inside a value is expanded only if its name sorts later.
        for (std::size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    // Binary mode writes "\r\n" as given, without newline translation.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A UTF-16 LE file with a byte-order mark.
void WriteUtf16File(const fs::path& file, std::wstring_view text)
{
    // The first two bytes are the little-endian byte-order mark. Each 16-bit unit then follows as
    // its low byte and then its high byte; for example, L'A' becomes 41 00.
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    WriteBytes(file, bytes);
}

// A string as the ZVS file holds it: a 16-bit count, then UTF-16 LE units.
std::string ZvsString(std::wstring_view text)
{
    std::string bytes;
    // The count is the number of UTF-16 units, not bytes, stored low byte first. For example, a
    // 300-unit path gives 2C 01.
    bytes += static_cast<char>(text.size() & 0xFF);
    bytes += static_cast<char>(text.size() >> 8);
    for (const wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The four arguments one call of the stand-in converter received, in UTF-8.
using Call = std::map<std::string, std::string>;

std::vector<Call> ReadCalls(const fs::path& record)
{
    std::vector<Call> calls;
    std::ifstream in(record, std::ios::binary);
    // In the record, a "call" line opens a new call, and each name=value line after it fills that
    // call. Lines before the first "call" are dropped. The split is at the first '=', so a value
    // may itself contain '='. A repeated name keeps its last value.
    for (std::string line; std::getline(in, line);) {
        if (line == "call") {
            calls.emplace_back();
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos && !calls.empty()) {
            calls.back()[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return calls;
}

// What every run shows a parent: it ends by itself, without a window, and a
// failure leaves the program's line on standard error, success nothing.
void CheckRunAsBatch(const ChildRun& run)
{
    ASSERT_TRUE(run.started) << "the program starts";
    EXPECT_TRUE(run.endedByItself) << "the program ends without anyone closing a window";
    EXPECT_FALSE(run.showedWindow) << "no window in batch mode";
    // The exit code arrives unsigned, so negative results are compared after a signed cast. For
    // example, -997 arrives as 4294966299.
    const std::int32_t code = static_cast<std::int32_t>(run.exitCode);
    if (code == 0) {
        EXPECT_EQ(run.error, "");
    } else {
        // A failing run must print its own code in the message, e.g. "trivane: -997: ".
        EXPECT_NE(run.error.find("trivane: " + std::to_string(code) + ": "), std::string::npos)
            << "standard error: " << run.error;
    }
}

class TrivaneProcess : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created on the heap because it must live across every test of the suite.
        // TearDownTestSuite deletes it.
        s_root = new test_support::ScratchFolder("trivane-program-");
        const fs::path build = BuildFolder();
        const fs::path program = build / L"Trivane.exe";
        // Each program copy finds only the library beside it.
        for (const auto& [folder, library] : std::map<std::wstring, fs::path>{
                 {L"stub", build / TRIVANE_STUB_CONVERTER_DIR / L"Trivconv64.dll"},
                 {L"no-entry", build / TRIVANE_STUB_WITHOUT_ENTRY_DIR / L"Trivconv64.dll"},
                 {L"no-library", fs::path()}}) {
            // The no-library entry has an empty path, so its folder gets only the program.
            fs::create_directories(s_root->Path() / folder);
            fs::copy_file(program, s_root->Path() / folder / L"Trivane.exe");
            if (!library.empty()) {
                fs::copy_file(library, s_root->Path() / folder / L"Trivconv64.dll");
            }
        }
        fs::create_directories(s_root->Path() / L"work");
        // The process id keeps this file name apart from that of any other test process writing
        // into the shared Windows folder.
        s_bareIni = new std::wstring(L"trivane-program-" + std::to_wstring(::GetCurrentProcessId()) + L".ini");
        WriteBytes(fs::path(WindowsFolder()) / *s_bareIni, "[Trivane]\r\nskp=bare.skp\r\nzvs=bare.zvs\r\n");
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        // The error_code overload lets teardown go on even if the file is already gone.
        fs::remove(fs::path(WindowsFolder()) / *s_bareIni, ignored);
        delete s_bareIni;
        delete s_root;
    }

    // The scratch folder with its trailing backslash, for command lines.
    static std::wstring Scratch() { return s_root->Path().wstring() + L"\\"; }

    // Runs the copy of Trivane.exe in the given folder with a command line
    // whose %P% is that program, from the work folder; the stand-in returns
    // stubResult. Answers the run and the converter calls it recorded.
    static std::pair<ChildRun, std::vector<Call>> RunCopy(const std::wstring& folder, const std::wstring& lineTemplate,
                                                          const wchar_t* stubResult = nullptr,
                                                          ChildDialogs dialogs = ChildDialogs::Leave)
    {
        const fs::path program = s_root->Path() / folder / L"Trivane.exe";
        const fs::path record = s_root->Path() / L"record.txt";
        std::error_code ignored;
        // The old record is removed so that a run that never calls the converter leaves no file.
        // ReadCalls then opens nothing and answers an empty list.
        fs::remove(record, ignored);
        ::SetEnvironmentVariableW(L"TRIVANE_STUB_RECORD", record.c_str());
        ::SetEnvironmentVariableW(L"TRIVANE_STUB_RESULT", stubResult);
        // Only %P% is replaced here. Callers replace their other keys before handing the template
        // over.
        const std::wstring line = Expand(lineTemplate, {{L"P", program.wstring()}});
        // The child inherits the environment variables set just above. A null stubResult deletes
        // TRIVANE_STUB_RESULT rather than setting it empty.
        const ChildRun run = RunChild(program.wstring(), line, (s_root->Path() / L"work").wstring(),
                                      ChildStreams::OutputAndError, 60000, dialogs);
        ::SetEnvironmentVariableW(L"TRIVANE_STUB_RESULT", nullptr);
        return {run, ReadCalls(record)};
    }

    // Pointers, because these are made in SetUpTestSuite and freed in TearDownTestSuite.
    static test_support::ScratchFolder* s_root;
    static std::wstring* s_bareIni;
};

test_support::ScratchFolder* TrivaneProcess::s_root = nullptr;
std::wstring* TrivaneProcess::s_bareIni = nullptr;

// The four values the converter is expected to receive. They may hold %D%, %B% or %T%, which
// CheckCase expands.
struct Arguments {
    std::wstring skp, temp, zvs, parts;
};

struct CommandLineCase {
    const char* what;
    std::wstring line; // %P% the program, %D% the scratch folder, %B% the INI file of the Windows folder
    std::int32_t exitCode;
    std::optional<Arguments> call; // what the converter receives, if it is called
};

// Every run must pass the batch checks and give the case's exit code. If no call is expected,
// nothing may be recorded. Otherwise exactly one call must hold all four expected arguments,
// expanded and converted to UTF-8 to match the record.
void CheckCase(const CommandLineCase& c, const ChildRun& run, const std::vector<Call>& calls,
               const std::map<std::wstring, std::wstring>& values)
{
    CheckRunAsBatch(run);
    EXPECT_EQ(static_cast<std::int32_t>(run.exitCode), c.exitCode);
    if (!c.call) {
        EXPECT_TRUE(calls.empty()) << "the converter is not called";
        return;
    }
    // ASSERT stops the check here, so calls[0] is never read when nothing was recorded.
    ASSERT_EQ(calls.size(), 1u);
    const Call expected = {{"skp", Utf8(Expand(c.call->skp, values))},
                           {"temp", Utf8(Expand(c.call->temp, values))},
                           {"zvs", Utf8(Expand(c.call->zvs, values))},
                           {"parts", Utf8(Expand(c.call->parts, values))}};
    EXPECT_EQ(calls[0], expected);
}

TEST_F(TrivaneProcess, RawCommandLinesAndIniFiles)
{
    // The scratch path ends in a backslash, so "%D%full.ini" joins into a correct path.
    const std::wstring d = Scratch();
    WriteBytes(d + L"full.ini", "[Trivane]\r\nTempPath=ini-temp\\\r\nskp=ini.skp\r\nzvs=ini.zvs\r\nPartsName=IniParts\r\n");
    WriteBytes(d + L"upper.INI", "[Trivane]\r\nskp=upper.skp\r\nzvs=upper.zvs\r\nPartsName=Upper\r\n");
    WriteBytes(d + L"jobini", "[Trivane]\r\nskp=noDot.skp\r\nzvs=noDot.zvs\r\n");
    fs::create_directories(d + L"with blank");
    WriteBytes(d + L"with blank\\job.ini", "[Trivane]\r\nskp=blank.skp\r\nzvs=blank.zvs\r\n");
    // Same name as the one in the Windows folder, where a bare name is looked for.
    WriteBytes(d + L"work\\" + *s_bareIni, "[Trivane]\r\nskp=decoy.skp\r\nzvs=decoy.zvs\r\n");

    // %T% is the system temporary folder, which the converter receives when the command line names
    // no temporary folder.
    const std::map<std::wstring, std::wstring> values = {{L"D", d}, {L"B", *s_bareIni}, {L"T", SystemTempFolder()}};
    // Where the fourth parameter is missing, the expected parts name is SkpParts. Cases expecting
    // -999 must record no converter call.
    std::vector<CommandLineCase> cases = {
        {"four quoted arguments; a folder without a trailing backslash goes on unchanged",
         LR"("%P%" "m.skp" "C:\tmp" "o.zvs" "Root")", 0, Arguments{L"m.skp", LR"(C:\tmp)", L"o.zvs", L"Root"}},
        {"a folder ending in a backslash keeps it (the platform's argument rules would take \\\" as a quote)",
         LR"("%P%" "m.skp" "C:\Temp Folder\" "o.zvs" "Root")", 0,
         Arguments{L"m.skp", LR"(C:\Temp Folder\)", L"o.zvs", L"Root"}},
        {"an empty quoted argument vanishes and the next takes its place",
         LR"("%P%" "m.skp" "" "T\" "o.zvs")", 0, Arguments{L"m.skp", LR"(T\)", L"o.zvs", L"SkpParts"}},
        {"an empty quoted argument vanishes: the output becomes the temporary folder",
         LR"("%P%" "m.skp" "" "o.zvs")", -999, std::nullopt},
        {"unquoted words merge into one parameter", LR"("%P%" m.skp C:\tmp\ o.zvs Root)", -999, std::nullopt},
        {"an unquoted word between quoted ones is a parameter, blanks kept",
         LR"("%P%" "m.skp" T "o.zvs")", 0, Arguments{L"m.skp", L" T ", L"o.zvs", L"SkpParts"}},
        {"pieces of blanks only are dropped; a tab is not a blank",
         L"\"%P%\" \"m.skp\"  \t\"T\"   \"o.zvs\"", 0, Arguments{L"m.skp", L"  \t", L"T", L"o.zvs"}},
        {"- and / lose one character and keep their place; a fifth argument is ignored",
         LR"("%P%" "-m.skp" "/T\" "--o.zvs" "/Root" "Fifth")", 0, Arguments{L"m.skp", LR"(T\)", L"-o.zvs", L"Root"}},
        {"one argument: the model alone has no output", LR"("%P%" "m.skp")", -999, std::nullopt},
        {"one empty quoted argument is still a parameter: batch mode", LR"("%P%" "")", -999, std::nullopt},
        {"one argument follows the platform's rules: quotes inside a word join it",
         LR"("%P%" %D%with" "blank\job.ini)", 0, Arguments{L"blank.skp", L"%T%", L"blank.zvs", L"SkpParts"}},
        {"one argument: a flag before a full path ending in upper-case INI", LR"("%P%" -%D%upper.INI)", 0,
         Arguments{L"upper.skp", L"%T%", L"upper.zvs", L"Upper"}},
        {"an INI file by full path; parameters 2 to 4 overwrite it",
         LR"("%P%" "%D%full.ini" "T2\" "o2.zvs" "Root2")", 0, Arguments{L"ini.skp", LR"(T2\)", L"o2.zvs", L"Root2"}},
        {"an INI file by full path, all four keys", LR"("%P%" "%D%full.ini")", 0,
         Arguments{L"ini.skp", LR"(ini-temp\)", L"ini.zvs", L"IniParts"}},
        {"a name ending in ini without a dot names an INI file", LR"("%P%" "%D%jobini" "T")", 0,
         Arguments{L"noDot.skp", L"T", L"noDot.zvs", L"SkpParts"}},
        {"an INI file that does not exist", LR"("%P%" "%D%missing.ini" "T" "o.zvs")", -999, std::nullopt},
        {"a bare INI name is read from the Windows folder, not the current one", LR"("%P%" "%B%")", 0,
         Arguments{L"bare.skp", L"%T%", L"bare.zvs", L"SkpParts"}},
        {"a bare INI name behind a flag, with a temporary folder", LR"("%P%" "/%B%" "T")", 0,
         Arguments{L"bare.skp", L"T", L"bare.zvs", L"SkpParts"}},
        {"an INI path relative to the current folder is handed over as given", LR"("%P%" ".\%B%" "T")", 0,
         Arguments{L"decoy.skp", L"T", L"decoy.zvs", L"SkpParts"}},
    };
    // The program's own name unquoted: the parameters start after the first blank.
    if (d.find(L' ') == std::wstring::npos) {
        // Without quotes, the first blank ends the program's name. This case is therefore built
        // only when the scratch path has no blank.
        cases.push_back({"the program's name unquoted", LR"(%P% "m.skp" "T" "o.zvs")", 0,
                         Arguments{L"m.skp", L"T", L"o.zvs", L"SkpParts"}});
    } else {
        // The missing case is reported rather than skipped, so all other cases still run.
        std::printf("not run: the program's name unquoted (the scratch folder holds a blank)\n");
    }
    for (const CommandLineCase& c : cases) {
        // values has no P, so %P% survives this expansion and RunCopy fills it in.
        const std::wstring line = Expand(c.line, values);
        SCOPED_TRACE(std::string(c.what) + ": " + Utf8(line));
        const auto [run, calls] = RunCopy(L"stub", line);
        CheckCase(c, run, calls, values);
    }
}

TEST_F(TrivaneProcess, ExitCodeIsTheConvertersResultInAll32Bits)
{
    // Each forced result must come back unchanged as the exit code, including the lowest 32-bit
    // value, -2147483648. The code is compared as signed decimal text.
    for (const wchar_t* result : {L"-995", L"-994", L"-999", L"-2147483648", L"7"}) {
        SCOPED_TRACE(Utf8(result));
        const auto [run, calls] = RunCopy(L"stub", LR"("%P%" "m.skp" "T" "o.zvs")", result);
        CheckRunAsBatch(run);
        EXPECT_EQ(std::to_wstring(static_cast<std::int32_t>(run.exitCode)), result);
        EXPECT_EQ(calls.size(), 1u);
    }
}

TEST_F(TrivaneProcess, WithoutTheLibraryOrItsEntryPointEnds997)
{
    // This copy has a library beside it, but one without the entry point.
    const ChildRun noEntry = RunCopy(L"no-entry", LR"("%P%" "m.skp" "T" "o.zvs" "Root")").first;
    CheckRunAsBatch(noEntry);
    EXPECT_EQ(static_cast<std::int32_t>(noEntry.exitCode), -997);
    // The INI file names both paths: only the missing library stops it.
    const ChildRun noLibrary = RunCopy(L"no-library", L"\"%P%\" \"" + *s_bareIni + L"\"").first;
    CheckRunAsBatch(noLibrary);
    EXPECT_EQ(static_cast<std::int32_t>(noLibrary.exitCode), -997);
}

// The library goes by its bare name through the system's search: the one
// beside the program first, then the folders of PATH.
TEST_F(TrivaneProcess, FindsTheLibraryBesideTheProgramFirstThenThroughPath)
{
    // 32768 characters holds any environment value. A zero answer means PATH was unset.
    std::vector<wchar_t> saved(32768);
    const DWORD savedLength = ::GetEnvironmentVariableW(L"PATH", saved.data(), static_cast<DWORD>(saved.size()));
    // The stub folder goes first on PATH, so the library-less copy can find its library there.
    const std::wstring path = (s_root->Path() / L"stub").wstring() + L";" + std::wstring(saved.data(), savedLength);
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
    const auto [found, calls] = RunCopy(L"no-library", LR"("%P%" "m.skp" "T" "o.zvs")", L"-986");
    // The library beside the program wins over PATH: it lacks the entry point, so this run ends
    // with -997.
    const ChildRun beside = RunCopy(L"no-entry", LR"("%P%" "m.skp" "T" "o.zvs")").first;
    ::SetEnvironmentVariableW(L"PATH", savedLength ? saved.data() : nullptr);
    CheckRunAsBatch(found);
    EXPECT_EQ(static_cast<std::int32_t>(found.exitCode), -986);
    EXPECT_EQ(calls.size(), 1u);
    CheckRunAsBatch(beside);
    EXPECT_EQ(static_cast<std::int32_t>(beside.exitCode), -997);
}

// No parameter at all, even when empty quoted arguments vanished: the dialog
// opens (where windows can be made), and closing it ends the program with 0.
TEST_F(TrivaneProcess, WithoutParametersTheDialogOpensAndCloseEndsWith0)
{
    // Where no window can be made, no dialog is expected, and the run still has to end with 0.
    const bool windows = CanMakeWindows();
    for (const wchar_t* line : {LR"("%P%")", LR"("%P%" "" "")"}) {
        SCOPED_TRACE(Utf8(line));
        const auto [run, calls] = RunCopy(L"stub", line, nullptr, ChildDialogs::Close);
        ASSERT_TRUE(run.started);
        EXPECT_TRUE(run.endedByItself);
        EXPECT_EQ(run.closedDialog, windows) << "the dialog opened where windows can be made";
        // Compared unsigned, since 0 is the same value either way.
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.error, "");
        EXPECT_TRUE(calls.empty()) << "the converter is not called";
    }
}

TEST_F(TrivaneProcess, OpensNoWindowInBatchMode)
{
    if (!CanMakeWindows()) {
        GTEST_SKIP() << "no window can be made in this session (no display): run under xvfb-run to look for one";
    }
    struct BatchRun {
        const wchar_t* folder;
        const wchar_t* stubResult;
        std::int32_t exitCode;
    };
    // Covers a success, a forced failure and a missing library. None of the three may show a
    // window.
    for (const BatchRun& batch : {BatchRun{L"stub", nullptr, 0}, BatchRun{L"stub", L"-995", -995},
                                  BatchRun{L"no-library", nullptr, -997}}) {
        SCOPED_TRACE(Utf8(batch.folder) + " " + std::to_string(batch.exitCode));
        const ChildRun run = RunCopy(batch.folder, LR"("%P%" "m.skp" "T" "o.zvs")", batch.stubResult).first;
        CheckRunAsBatch(run);
        EXPECT_FALSE(run.showedWindow);
        EXPECT_EQ(static_cast<std::int32_t>(run.exitCode), batch.exitCode);
    }
}

// The real converter, beside the built program, on the example model.
class RealConversion : public testing::Test {
protected:
    void SetUp() override
    {
        // Non-ASCII folder names make the program and converter pass wide paths all the way
        // through. m_root is a fresh member for each test, so every test starts from empty
        // folders.
        m_model = m_root.Path() / L"モデル ü";
        fs::create_directories(m_model);
        for (const wchar_t* file : {L"house.json", L"brick.png"}) {
            fs::copy_file(BuildFolder() / TRIVANE_EXAMPLE_MODEL_DIR / file, m_model / file);
        }
        m_temp = m_root.Path() / L"一時 ñ";
        m_output = m_root.Path() / L"出力 é";
        fs::create_directories(m_temp);
        fs::create_directories(m_output);
    }

    static ChildRun RunBuiltProgram(const std::wstring& arguments)
    {
        const fs::path program = BuildFolder() / L"Trivane.exe";
        // The program's own path is quoted as the first word. The working folder is the build
        // folder.
        const ChildRun run = RunChild(program.wstring(), L"\"" + program.wstring() + L"\" " + arguments,
                                      BuildFolder().wstring());
        return run;
    }

    // The conversion wrote the ZVS file and the brick texture's bitmap, and
    // the file names the bitmap by its full path.
    void CheckConverted(const fs::path& zvs, const std::wstring& partsName)
    {
        // The bitmap name is built from the parts name, e.g. "Brick_部品.bmp" in the temporary
        // folder.
        const fs::path bitmap = m_temp / (L"Brick_" + partsName + L".bmp");
        ASSERT_TRUE(fs::is_regular_file(zvs)) << Utf8(zvs.wstring());
        ASSERT_TRUE(fs::is_regular_file(bitmap)) << Utf8(bitmap.wstring());
        // "BM" is the signature that opens a bitmap file.
        EXPECT_EQ(ReadBytes(bitmap).substr(0, 2), "BM");
        // The full bitmap path must appear in the ZVS file in its counted UTF-16 form.
        EXPECT_NE(ReadBytes(zvs).find(ZvsString(bitmap.wstring())), std::string::npos)
            << "the ZVS file names " << Utf8(bitmap.wstring());
    }

    test_support::ScratchFolder m_root{"trivane-program-real-"};
    fs::path m_model;
    fs::path m_temp;
    fs::path m_output;
};

TEST_F(RealConversion, ConvertsThroughNonAsciiPaths)
{
    const fs::path zvs = m_output / L"家 ö.zvs";
    // The temporary folder is passed with a trailing backslash just before its closing quote.
    // RawCommandLinesAndIniFiles checks that the program keeps such a backslash.
    const ChildRun run = RunBuiltProgram(L"\"" + (m_model / L"house.json").wstring() + L"\" \"" + m_temp.wstring() +
                                         L"\\\" \"" + zvs.wstring() + L"\" \"部品 ä\"");
    CheckRunAsBatch(run);
    ASSERT_EQ(static_cast<std::int32_t>(run.exitCode), 0);
    CheckConverted(zvs, L"部品 ä");
}

TEST_F(RealConversion, ConvertsFromAJapaneseUtf16IniFile)
{
    const fs::path zvs = m_output / L"変換結果.zvs";
    const fs::path ini = m_root.Path() / L"設定 ü" / L"変換.ini";
    fs::create_directories(ini.parent_path());
    // The INI file is UTF-16 with a byte-order mark and carries all four keys, with non-ASCII
    // values.
    WriteUtf16File(ini, L"[Trivane]\r\nTempPath=" + m_temp.wstring() + L"\\\r\nskp=" +
                            (m_model / L"house.json").wstring() + L"\r\nzvs=" + zvs.wstring() +
                            L"\r\nPartsName=部品\r\n");
    const ChildRun run = RunBuiltProgram(L"\"" + ini.wstring() + L"\"");
    CheckRunAsBatch(run);
    ASSERT_EQ(static_cast<std::int32_t>(run.exitCode), 0);
    CheckConverted(zvs, L"部品");
}

TEST_F(RealConversion, AnOutputInAMissingFolderEnds994)
{
    // The folder "無い" is never created, so the output path points into a missing folder.
    const ChildRun run = RunBuiltProgram(L"\"" + (m_model / L"house.json").wstring() + L"\" \"" + m_temp.wstring() +
                                         L"\\\" \"" + (m_root.Path() / L"無い" / L"x.zvs").wstring() + L"\"");
    CheckRunAsBatch(run);
    // A missing output folder must end the run with -994.
    EXPECT_EQ(static_cast<std::int32_t>(run.exitCode), -994);
}

} // namespace
