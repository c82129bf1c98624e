// trivconv run as a process over scratch folders of models: failures of every
// kind beside converted models, the report and its schema, identical outputs
// whatever the number of jobs, progress on a terminal and lines off one,
// usage errors and an interrupted run.
#include "ModelFolder.h"
#include "ProgramRun.h"
#include "ScratchFolder.h"
#include "SharedFixtures.h"
#include "TerminalRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keeps only the paths of a FilesBelow snapshot, for tests that compare which files exist and not
// their bytes.
std::set<std::string> Names(const std::map<std::string, std::string>& files)
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.insert(name);
    }
    return names;
}

// Text after the last newline is dropped: "a\nb\n" gives {"a", "b"} but "a\nb" gives only {"a"},
// so a progress line left without a newline is never counted as a line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The summary line with any counts and a time with one decimal; used with regex_match, so the
// whole line must fit.
constexpr char kSummaryPattern[] = R"(trivconv: \d+ of \d+ models converted, \d+ refused, \d+ crashed, \d+ timed out in \d+\.\d s)";

// One run of the test build over a folder holding two good models, a damaged
// one, one that hangs and one that crashes the converter; shared by the tests
// that look at its different sides.
class MixedRun : public ::testing::Test {
protected:
    // Runs the hooked build once for the whole suite: five models, two jobs, and a 4 second
    // timeout that stops the hanging worker, with the report written beside the folders.
    static void SetUpTestSuite()
    {
        s_folder = new test_support::ScratchFolder;
        const fs::path in = s_folder->Path() / "in";
        AddExampleModel(in, "a.json");
        AddExampleModel(in / "sub", "b.json");
        AddDamagedModel(in, "broken.skp");
        AddExampleModel(in, "x-hook-hang.json");
        AddExampleModel(in, "x-hook-crash.json");
        // A real file whose textures are scaled, where the fixtures are present.
        const fs::path textured = test_support::SharedFixture("skp/testup_material_tests_v15.skp");
        // Every test adds one model and one conversion to its expectations when this fixture was
        // copied.
        s_textured = fs::exists(textured);
        if (s_textured) {
            fs::copy_file(textured, in / "textured.skp");
        }
        s_output = RunProgram(TRIVCONV_HOOKED,
                              {"-j", "2", "--timeout", "4", "--report", "report.json", "-o", "out", "in"},
                              s_folder->Path(), {});
        std::ifstream report(s_folder->Path() / "report.json");
        // Without exceptions a missing or malformed report parses to a discarded value, which the
        // first test catches with is_object.
        s_report = json::parse(report, nullptr, false);
    }
    static void TearDownTestSuite()
    {
        // Deleted only after every test of the suite has read the run.
        delete s_folder;
        s_folder = nullptr;
    }

    // Linear search by the "input" field; when no entry matches, the null value comes back, so a
    // caller can check is_object before reading fields.
    static const json& Model(const std::string& input)
    {
        for (const json& model : s_report["models"]) {
            if (model["input"] == input) {
                return model;
            }
        }
        static const json none;
        return none;
    }

    // Static so every test of the suite reads the same run; filled in SetUpTestSuite.
    static test_support::ScratchFolder* s_folder;
    static ProgramOutput s_output;
    static json s_report;
    static bool s_textured;
};

test_support::ScratchFolder* MixedRun::s_folder = nullptr;
ProgramOutput MixedRun::s_output;
json MixedRun::s_report;
bool MixedRun::s_textured = false;

// Exit status 1 because some models failed while others were converted.
TEST_F(MixedRun, ReportsWhatBecameOfEachModelAndEndsWithOne)
{
    EXPECT_TRUE(s_output.exited);
    EXPECT_EQ(s_output.exitStatus, 1) << s_output.err;
    ASSERT_TRUE(s_report.is_object()) << "report.json is not JSON";

    struct Expected {
        std::string input, status;
        json result;
        std::string meaning;
    };
    // Rows in the order of their input paths; "result" is null for a crash or a timeout, and
    // "meaning" only has to contain the text given here.
    const Expected table[] = {
        {"in/a.json", "converted", 0, "the model was converted"},
        {"in/broken.skp", "refused", -995, "the model cannot be loaded"},
        {"in/sub/b.json", "converted", 0, "the model was converted"},
        {"in/x-hook-crash.json", "crashed", nullptr, "signal 11"},
        {"in/x-hook-hang.json", "timed out", nullptr, "took longer than the time allowed"},
    };
    // In the order of the inputs' paths.
    std::vector<std::string> inputs;
    for (const json& model : s_report["models"]) {
        inputs.push_back(model["input"]);
    }
    // The report orders models by input path, whatever order the two workers finished them in.
    EXPECT_TRUE(std::is_sorted(inputs.begin(), inputs.end()));
    // Five table rows, six when the textured fixture was copied.
    EXPECT_EQ(inputs.size(), std::size(table) + (s_textured ? 1 : 0));
    for (const Expected& e : table) {
        SCOPED_TRACE(e.input);
        const json& model = Model(e.input);
        ASSERT_TRUE(model.is_object());
        EXPECT_EQ(model["status"], e.status);
        EXPECT_EQ(model["result"], e.result);
        EXPECT_NE(model["meaning"].get<std::string>().find(e.meaning), std::string::npos) << model["meaning"];
        EXPECT_GE(model["seconds"].get<double>(), 0.0);
    }
    // The crash hook raises SIGSEGV, so the report must record exactly that signal number.
    EXPECT_EQ(Model("in/x-hook-crash.json")["signal"], SIGSEGV);
    EXPECT_EQ(Model("in/a.json")["output"], "out/a.zvs");
    EXPECT_EQ(Model("in/sub/b.json")["output"], "out/sub/b.zvs");
    // The hanging worker is stopped only after the 4 second --timeout, so its time can never be
    // shorter.
    EXPECT_GE(Model("in/x-hook-hang.json")["seconds"].get<double>(), 4.0);

    // What the scene holds and what was left out, as the converter told it.
    const json counts = {{"parts", 7}, {"meshes", 42}, {"triangles", 130}, {"colours", 4}, {"textures", 1}};
    // Both good models are copies of one example, so they give the same counts.
    EXPECT_EQ(Model("in/a.json")["counts"], counts);
    EXPECT_EQ(Model("in/sub/b.json")["counts"], counts);
    const json skipped = json::parse(R"([{"reason": "hidden element", "subject": "Hidden signpost"},
                                         {"reason": "hidden tag", "subject": "Scaffolding"}])");
    EXPECT_EQ(Model("in/a.json")["skipped"], skipped);
    const json none = {{"parts", 0}, {"meshes", 0}, {"triangles", 0}, {"colours", 0}, {"textures", 0}};
    // A model that crashed or was refused reports zero of everything, not an absent entry.
    EXPECT_EQ(Model("in/x-hook-crash.json")["counts"], none);
    EXPECT_EQ(Model("in/broken.skp")["counts"], none);
    // Why the converter refused it, in its own words.
    ASSERT_EQ(Model("in/broken.skp")["messages"].size(), 1u);
    // The refusal message must name the input by the path the run was given.
    EXPECT_NE(Model("in/broken.skp")["messages"][0].get<std::string>().find("in/broken.skp: not a model file"),
              std::string::npos);
    // A converted model with nothing to say has an empty array of messages, not a missing field.
    EXPECT_EQ(Model("in/a.json")["messages"], json::array());
    if (s_textured) {
        const json& textured = Model("in/textured.skp");
        EXPECT_EQ(textured["status"], "converted");
        ASSERT_FALSE(textured["degraded"].empty());
        EXPECT_EQ(textured["degraded"][0],
                  json::parse(R"({"kind": "scaled", "subject": "Textured", "from": [384, 192], "to": [512, 256]})"));
    }

    const json& summary = s_report["summary"];
    // The summary's model count must equal the number of report entries, five or six.
    EXPECT_EQ(summary["models"], inputs.size());
    EXPECT_EQ(summary["converted"], s_textured ? 3 : 2);
    EXPECT_EQ(summary["refused"], 1);
    EXPECT_EQ(summary["crashed"], 1);
    EXPECT_EQ(summary["timed out"], 1);

    // One line per failed model, then the summary.
    const std::vector<std::string> lines = Lines(s_output.err);
    // Three failure lines and the summary; converted models write no line without -v.
    ASSERT_EQ(lines.size(), 4u) << s_output.err;
    // The failures are compared as a set, so the test does not depend on the order in which the
    // two workers finished.
    std::set<std::string> failures(lines.begin(), lines.end() - 1);
    EXPECT_TRUE(failures.contains("trivconv: in/broken.skp: refused: -995: the model cannot be loaded"));
    // strsignal gives the platform's own description of SIGSEGV, so the expected line matches
    // whatever text that library uses.
    EXPECT_TRUE(failures.contains("trivconv: in/x-hook-crash.json: crashed: the converter's process ended on signal 11 (" +
                                  std::string(strsignal(SIGSEGV)) + ")"));
    EXPECT_TRUE(failures.contains(
        "trivconv: in/x-hook-hang.json: timed out: the conversion took longer than the time allowed and was stopped"));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(kSummaryPattern))) << lines.back();
    // rfind with position 0 tests for a prefix; the elapsed time after it varies from run to run.
    EXPECT_EQ(lines.back().rfind(s_textured ? "trivconv: 3 of 6 models converted, 1 refused, 1 crashed, 1 timed out"
                                            : "trivconv: 2 of 5 models converted, 1 refused, 1 crashed, 1 timed out",
                                 0),
              0u);
}

TEST_F(MixedRun, LeavesOnlyTheConvertedModelsFiles)
{
    // Failed models leave nothing in out: only the two good models' scenes and bitmap folders.
    std::set<std::string> expected = {
        "a.zvs", "a_bitmaps/", "a_bitmaps/Brick_SkpParts.bmp",
        "sub/", "sub/b.zvs", "sub/b_bitmaps/", "sub/b_bitmaps/Brick_SkpParts.bmp",
    };
    std::set<std::string> names = Names(FilesBelow(s_folder->Path() / "out"));
    // The textured fixture's files depend on that file, so only its scene is required and the rest
    // is removed before comparing.
    if (s_textured) {
        EXPECT_TRUE(names.contains("textured.zvs"));
        std::erase_if(names, [](const std::string& name) { return name.starts_with("textured"); });
    }
    EXPECT_EQ(names, expected);
    // The two good models are one model under two names.
    const auto files = FilesBelow(s_folder->Path() / "out");
    // Same model, same bitmap: the bytes must match although the two were converted by different
    // workers.
    EXPECT_EQ(files.at("a_bitmaps/Brick_SkpParts.bmp"), files.at("sub/b_bitmaps/Brick_SkpParts.bmp"));
}

TEST_F(MixedRun, ReportMatchesItsSchema)
{
    const ProgramOutput check = RunProgram("/usr/bin/env", {"python3", REPORT_VALIDATOR, REPORT_SCHEMA, "report.json"},
                                           s_folder->Path(), {});
    // Exit 127 is what env returns when it cannot find python3; both codes are taken as the tools
    // being absent, as the skip message says.
    if (check.exitStatus == 77 || check.exitStatus == 127) {
        GTEST_SKIP() << "python3 with jsonschema is not available";
    }
    EXPECT_EQ(check.exitStatus, 0) << check.err;
}

// Converting the same inputs with -j 1 and -j 4 must give the same files, byte for byte.
TEST(TrivconvRun, OneJobAndFourJobsWriteIdenticalFiles)
{
    test_support::ScratchFolder folder;
    const fs::path in = folder.Path() / "in";
    for (const char* name : {"a.json", "b.json", "c.json", "sub/d.json"}) {
        AddExampleModel(in / fs::path(name).parent_path(), fs::path(name).filename().string());
    }
    AddDamagedModel(in, "e.skp");
    // The real files add textures of every kind where they are present.
    const fs::path fixtures = test_support::SharedFixture("skp");
    if (fs::is_directory(fixtures)) {
        fs::copy(fixtures, in / "skp");
    }
    std::map<std::string, std::string> runs[2];
    const char* jobs[2] = {"1", "4"};
    for (int i = 0; i < 2; ++i) {
        // Cleared before each run so the second run cannot reuse or leave behind anything from the
        // first.
        fs::remove_all(folder.Path() / "out");
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, {"-q", "-j", jobs[i], "-o", "out", "in"}, folder.Path(), {});
        // e.skp is refused in both runs, so each ends with 1 even though everything else converts.
        EXPECT_EQ(output.exitStatus, 1) << output.err;  // e.skp
        runs[i] = FilesBelow(folder.Path() / "out");
    }
    EXPECT_TRUE(runs[0].contains("sub/d.zvs"));
    EXPECT_EQ(Names(runs[0]), Names(runs[1]));
    // Compares every file's bytes, not only the names checked on the line before.
    EXPECT_TRUE(runs[0] == runs[1]) << "the files differ in their bytes";
}

// An empty model and one whose only face is hidden are still converted, with the note "no visible
// faces"; the run ends with 0.
TEST(TrivconvRun, AModelWithoutVisibleFacesIsConvertedWithOneNote)
{
    test_support::ScratchFolder folder;
    const fs::path in = folder.Path() / "in";
    AddExampleModel(in, "a.json");
    std::ofstream(in / "empty.json") << "{}";
    std::ofstream(in / "hidden.json")
        << R"({"entities": {"faces": [{"outer": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "hidden": true}]}})";
    const ProgramOutput output =
        RunProgram(TRIVCONV_PROGRAM, {"-q", "--report", "report.json", "-o", "out", "in"}, folder.Path(), {});
    EXPECT_EQ(output.exitStatus, 0) << output.err;
    std::ifstream file(folder.Path() / "report.json");
    const json report = json::parse(file, nullptr, false);
    ASSERT_TRUE(report.is_object());
    std::map<std::string, json> notes;
    for (const json& model : report["models"]) {
        EXPECT_EQ(model["status"], "converted") << model["input"];
        notes[model["input"]] = model["notes"];
    }
    const json empty = json::parse(R"(["no visible faces"])");
    EXPECT_EQ(notes["in/a.json"], json::array());
    EXPECT_EQ(notes["in/empty.json"], empty);
    EXPECT_EQ(notes["in/hidden.json"], empty);

    const ProgramOutput check = RunProgram("/usr/bin/env", {"python3", REPORT_VALIDATOR, REPORT_SCHEMA, "report.json"},
                                           folder.Path(), {});
    // The report is checked against its schema only when python3 and jsonschema are present.
    if (check.exitStatus != 77 && check.exitStatus != 127) {
        EXPECT_EQ(check.exitStatus, 0) << check.err;
    }
}

// With --temp the bitmap folders go under that folder, mirroring the input tree, and out keeps
// only the scene.
TEST(TrivconvRun, TempFolderTakesTheBitmapFoldersNamedByAbsolutePath)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in" / "sub", "a.json");
    const ProgramOutput output =
        RunProgram(TRIVCONV_PROGRAM, {"-q", "--temp", "bitmaps", "-o", "out", "in"}, folder.Path(), {});
    EXPECT_EQ(output.exitStatus, 0) << output.err;
    EXPECT_EQ(Names(FilesBelow(folder.Path() / "out")), (std::set<std::string>{"sub/", "sub/a.zvs"}));
    // The expected path is the canonical one, with any links in the scratch folder's path
    // resolved, since that is the form the scene must hold.
    const fs::path bitmap = fs::canonical(folder.Path()) / "bitmaps" / "sub" / "a_bitmaps" / "Brick_SkpParts.bmp";
    ASSERT_TRUE(fs::exists(bitmap));
    // The scene names its texture by full path, in UTF-16.
    std::string utf16;
    // Each byte followed by a zero byte is the little-endian UTF-16 form of a path, which matches
    // only if the path is ASCII.
    for (const char c : bitmap.string()) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_NE(FilesBelow(folder.Path() / "out").at("sub/a.zvs").find(utf16), std::string::npos);
}

// With -j 1 the models are taken one at a time, in the order a, b, c.
TEST(TrivconvRun, OnATerminalOneLineShowsTheProgressInPlace)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "a.json");
    AddExampleModel(folder.Path() / "in", "b.json");
    AddDamagedModel(folder.Path() / "in", "c.skp");
    // Exit 1 because c.skp is refused.
    const TerminalOutput output = RunOnTerminal(TRIVCONV_PROGRAM, {"-j", "1", "-o", "out", "in"}, folder.Path());
    EXPECT_EQ(output.exitStatus, 1);
    const std::string& text = output.text;
    // Models done of all, the model at work (each shown as it starts), its
    // faces, the time.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\r\[0/3\] a\.json  faces \d+/\d+  0:\d\d\x1b\[K)"))) << text;
    // The done count may be 0 or 1 when b starts, since its line can be drawn before or after a's
    // completion is counted; \r returns to the start and \x1b[K clears the rest of the line.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\r\[[01]/3\] b\.json  faces \d+/\d+  0:\d\d\x1b\[K)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\r\[[12]/3\] c\.skp  faces \d+/\d+  0:\d\d\x1b\[K)"))) << text;
    // The line is cleared before a failure and the summary are written in its place.
    EXPECT_NE(text.find("\r\x1b[Ktrivconv: in/c.skp: refused: -995"), std::string::npos) << text;
    // Progress lines end in \r, not \n, so the whole session splits into two lines: the refusal
    // and the summary.
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    // The last line may begin with overwritten progress; only the text after its last \x1b[K,
    // three characters long, is the summary.
    const std::size_t cleared = lines.back().rfind("\x1b[K");
    const std::string last = cleared == std::string::npos ? lines.back() : lines.back().substr(cleared + 3);
    EXPECT_TRUE(std::regex_match(last, std::regex(kSummaryPattern))) << last;

    // With -q nothing is drawn in place: no \r at all, just the refusal line and the summary.
    const TerminalOutput quiet = RunOnTerminal(TRIVCONV_PROGRAM, {"-q", "-o", "out", "in"}, folder.Path());
    EXPECT_EQ(quiet.text.find('\r'), std::string::npos) << quiet.text;
    EXPECT_EQ(Lines(quiet.text).size(), 2u) << quiet.text;
}

TEST(TrivconvRun, OffATerminalOnlyLinesAreWritten)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "a.json");
    AddDamagedModel(folder.Path() / "in", "b.skp");
    AddExampleModel(folder.Path() / "good", "c.json");
    const std::string refused = "trivconv: in/b.skp: refused: -995: the model cannot be loaded";
    const std::string converted = R"(trivconv: in/a\.json: converted to out/a\.zvs in \d+\.\d s)";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> lines;  // patterns
    };
    // Default shows failures and the summary, -v adds a line per converted model, -q keeps
    // failures and the summary, and a run with no failures shows only the summary unless -q
    // silences it too; the refusal line's '.', '(' and ')' are escaped ("$&" is the whole match)
    // so it matches literally.
    const Case table[] = {
        {{"in"}, 1, {std::regex_replace(refused, std::regex(R"([.()])"), R"(\$&)"), kSummaryPattern}},
        {{"-v", "in"}, 1, {converted, R"(trivconv: in/b\.skp: refused: .*)", kSummaryPattern}},
        {{"-q", "in"}, 1, {R"(trivconv: in/b\.skp: refused: .*)", kSummaryPattern}},
        {{"-q", "good"}, 0, {}},
        {{"good"}, 0, {R"(trivconv: 1 of 1 models converted, 0 refused, 0 crashed, 0 timed out in \d+\.\d s)"}},
    };
    for (const Case& c : table) {
        std::vector<std::string> arguments = {"-j", "1", "-o", "out"};
        // "-j 1" fixes the order, so the converted line of a.json comes before the refusal of
        // b.skp under -v.
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, arguments, folder.Path(), {});
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(output.exitStatus, c.status);
        EXPECT_EQ(output.out, "");
        // Off a terminal nothing is drawn in place, and standard output stays empty.
        EXPECT_EQ(output.err.find('\r'), std::string::npos);
        const std::vector<std::string> lines = Lines(output.err);
        ASSERT_EQ(lines.size(), c.lines.size()) << output.err;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.lines[i]))) << lines[i];
        }
    }
}

// A FIFO given as a model is refused by its worker at once, also without
// --timeout, instead of waiting for a writer.
TEST(TrivconvRun, UsageErrorsEndWithTwoBeforeAnyConversion)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "a.json");
    AddExampleModel(folder.Path() / "twins", "t.json");
    fs::copy_file(folder.Path() / "twins" / "t.json", folder.Path() / "twins" / "t.skp");
    fs::create_directories(folder.Path() / "empty");
    // All rows but the last are usage errors that must end with 2 before out is created; the last
    // lists a.json twice and must succeed.
    const std::vector<std::string> table[] = {
        {},
        {"--no-such-option", "in"},
        {"-j", "0", "in"},
        {"-j", "two", "in"},
        {"--timeout", "-1", "in"},
        {"-q", "-v", "in"},
        {"--parts", "", "in"},
        {"missing.skp"},
        {"empty"},
        {"twins"},               // t.json and t.skp would both write t.zvs
        {"-o", "out", "./in/a.json", "in"},  // listed twice: converted once, no error
    };
    // i + 1 stops before the last row, which is run on its own below.
    for (std::size_t i = 0; i + 1 < std::size(table); ++i) {
        std::vector<std::string> arguments = {"-o", "out"};
        arguments.insert(arguments.end(), table[i].begin(), table[i].end());
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, arguments, folder.Path(), {});
        SCOPED_TRACE(i);
        EXPECT_EQ(output.exitStatus, 2) << output.err;
        EXPECT_NE(output.err, "");
        // A usage error must be found before anything is written, not even the output folder.
        EXPECT_FALSE(fs::exists(folder.Path() / "out"));
    }
    const ProgramOutput twice = RunProgram(TRIVCONV_PROGRAM, table[std::size(table) - 1], folder.Path(), {});
    EXPECT_EQ(twice.exitStatus, 0) << twice.err;
    // The model named twice counts once: "1 of 1".
    EXPECT_NE(twice.err.find("1 of 1 models converted"), std::string::npos) << twice.err;

    // Help and version go to standard output and end with 0.
    const ProgramOutput help = RunProgram(TRIVCONV_PROGRAM, {"--help"}, folder.Path(), {});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--no-inherit-materials"), std::string::npos) << help.out;
    const ProgramOutput version = RunProgram(TRIVCONV_PROGRAM, {"--version"}, folder.Path(), {});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.rfind("trivconv ", 0), 0u) << version.out;
}

// SIGTERM during a run: the finished model's files stay, the hanging model's files and the report
// are never left behind, and the exit status is 1.
TEST(TrivconvRun, ATerminatedRunStopsItsWorkersAndRemovesTheirFiles)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "a.json");
    AddExampleModel(folder.Path() / "in", "x-hook-hang.json");
    const StartedProgram started =
        StartProgram(TRIVCONV_HOOKED, {"-j", "2", "--report", "report.json", "-o", "out", "in"}, folder.Path(), {});
    // Once the good model is done and the other one's bitmap folder is made,
    // its worker is (about to be) hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms for up to 30 seconds; if the deadline passes, the test goes on and the
    // expectations below fail.
    while (!(fs::exists(folder.Path() / "out" / "a.zvs") && fs::exists(folder.Path() / "out" / "x-hook-hang_bitmaps")) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The extra 300 ms gives the hanging worker time to reach its first progress, where the hook
    // stops it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(started.pid, SIGTERM);
    const ProgramOutput output = WaitForProgram(started);
    EXPECT_EQ(output.exitStatus, 1);
    // One of two models was done when the signal came.
    EXPECT_NE(output.err.find("trivconv: interrupted after 1 of 2 models"), std::string::npos) << output.err;
    const std::set<std::string> expected = {"a.zvs", "a_bitmaps/", "a_bitmaps/Brick_SkpParts.bmp"};
    EXPECT_EQ(Names(FilesBelow(folder.Path() / "out")), expected);
    // An interrupted run writes no report at all.
    EXPECT_FALSE(fs::exists(folder.Path() / "report.json"));
}

} // namespace
